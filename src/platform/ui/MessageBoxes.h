#pragma once

#include <string>

namespace quillfen::ui {

// MsgBox button and icon styles, and its answers.
enum VbMsgBoxStyle : long {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
};

enum VbMsgBoxResult : long { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7 };

// Modal message boxes.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Shows a modal box and returns the button the user chose. An empty title
    // leaves the system's default title.
    virtual long MsgBox(const std::string& prompt, long style = vbOKOnly, const std::string& title = "") = 0;
};

}  // namespace quillfen::ui
