#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/os/DocumentPropertiesReader.h"

namespace quillfen::standin {

// An OLE property set stream ("\005SummaryInformation" and kin): sections
// identified by a format id, each a list of properties in stored order. Only
// what document properties need is supported: text, whole and real numbers,
// Booleans and the names of user-defined properties.
class OlePropertySet {
public:
    using FormatId = std::array<std::uint8_t, 16>;

    static const FormatId kSummaryInformation;
    static const FormatId kDocumentSummaryInformation;
    static const FormatId kUserDefinedProperties;

    static constexpr std::uint32_t kTitle = 2;  // in the summary information

    struct Property {
        std::uint32_t id = 0;
        std::string name;  // from the section's dictionary; empty when unnamed
        // Absent for value types this reader does not take (dates, blobs ...).
        std::optional<os::DocumentPropertyValue> value;
    };

    struct Section {
        FormatId formatId{};
        std::vector<Property> properties;  // stored order; codepage and dictionary left out
    };

    std::vector<Section> sections;

    // Raises (75) on anything malformed: the bytes come from a file the user
    // chose and are never trusted.
    static OlePropertySet Parse(std::span<const std::uint8_t> stream);

    // Strings are written as UTF-8 (code page 65001); named properties get a
    // dictionary.
    std::vector<std::uint8_t> Serialize() const;

    const Section* Find(const FormatId& id) const;
};

}  // namespace quillfen::standin
