#pragma once

#include <stdexcept>
#include <string>

namespace quillfen::standin {

// The scenario or test did not script what the add-in asked of the user (a
// box, dialog or input nobody answered, or an answer the box does not
// offer). Not a VbError, so no trap of the add-in swallows it: it ends the
// test or scenario loudly.
class ScriptFailure : public std::logic_error {
public:
    explicit ScriptFailure(const std::string& what) : std::logic_error(what) {}
};

}  // namespace quillfen::standin
