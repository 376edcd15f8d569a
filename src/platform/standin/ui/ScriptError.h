#pragma once

#include <stdexcept>
#include <string>

namespace quillfen::standin {

// A scripted user action that a real user could not do (a disabled button,
// an unknown control, an item that is not in the list), or a dialog, box or
// answer the script did not provide for. Never caught by product code's
// error traps on purpose: the test or scenario fails loudly.
class ScriptError : public std::logic_error {
public:
    explicit ScriptError(const std::string& what) : std::logic_error(what) {}
};

}  // namespace quillfen::standin
