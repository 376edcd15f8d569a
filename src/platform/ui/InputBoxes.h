#pragma once

#include <string>

#include "platform/excel/Range.h"

namespace quillfen::ui {

// Modal input boxes.
class InputBoxes {
public:
    virtual ~InputBoxes() = default;
    // The plain input box: the text typed, empty when the user cancelled.
    virtual std::string InputBox(const std::string& prompt, const std::string& title,
                                 const std::string& defaultText = "") = 0;
    // The host's input box for a cell reference (type 8): the range the user
    // chose, Nothing when the user cancelled.
    virtual excel::Range RangeInputBox(const std::string& prompt, const std::string& title,
                                       const std::string& defaultText = "") = 0;
};

}  // namespace quillfen::ui
