/*
 * Turns a property value into text: a string is returned as it is, and a number or Boolean goes
 * through VbRules::CStr.
 */
#include "platform/os/DocumentPropertiesReader.h"

#include "runtime/VbRules.h"

namespace quillfen::os {

std::string DocumentPropertyText(const DocumentPropertyValue& value) {
    return std::visit([](const auto& v) -> std::string {
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>) return v;
        else return VbRules::CStr(v);
    }, value);
}

}  // namespace quillfen::os
