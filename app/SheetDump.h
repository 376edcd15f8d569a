#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace quillfen::standin {
class Host;
}

namespace quillfen::app {

// The host's state as the scenario player writes it: the version, what is
// active, every workbook's sheets with their cells, fills and shapes, and
// the journal of what the add-in showed.
class SheetDump {
public:
    static nlohmann::ordered_json Make(standin::Host& host);
    // The state when the host could not start: the version asked for and
    // nothing open, nothing shown.
    static nlohmann::ordered_json Unstarted(const std::string& version);
    // Raise std::runtime_error when the file cannot be written.
    static void Write(standin::Host& host, const std::string& path);
    static void Write(const nlohmann::ordered_json& dump, const std::string& path);
    // "#RRGGBB" of a host colour (&H00BBGGRR&).
    static std::string Colour(long rgb);
};

}  // namespace quillfen::app
