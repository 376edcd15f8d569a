#include "platform/os/DocumentPropertiesReader.h"

#include <cstdio>

namespace quillfen::os {

std::string DocumentPropertyText(const DocumentPropertyValue& value) {
    struct Visitor {
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(long n) const { return std::to_string(n); }
        std::string operator()(bool b) const { return b ? "True" : "False"; }
        std::string operator()(double d) const {
            // Fifteen significant digits, as the host prints a Double.
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.15G", d);
            return buf;
        }
    };
    return std::visit(Visitor{}, value);
}

}  // namespace quillfen::os
