#pragma once

// Scripted answers for the two style pickers, clicking their palettes as a
// user does, so that the pickers' own choice logic is used.
#include <string>

#include "platform/standin/ui/DialogHost.h"
#include "platform/standin/ui/UserDriver.h"

namespace quillfen::testing {

// The symbol style picker: the style's tab, its palette cell, an "Apply
// to" option (0 to 2), OK.
inline standin::DialogHost::Script StylePickerAnswer(int style, int appliesTo) {
    return [style, appliesTo](standin::UserDriver& user) {
        const int tab = style <= 42 ? 0 : 1;
        const int cell = (style - 1) % 42;
        user.Click("picTab(" + std::to_string(tab) + ")");
        user.MouseDown("picPanel(" + std::to_string(tab) + ")", (cell % 7) * 56 + 30.0, (cell / 7) * 56 + 30.0);
        user.Click("optApplyStyle(" + std::to_string(appliesTo) + ")");
        user.Click("cmdOK");
    };
}

// The flow line style picker: the style's palette cell, OK.
inline standin::DialogHost::Script LinePickerAnswer(int style) {
    return [style](standin::UserDriver& user) {
        const int cell = style - 1;
        user.MouseDown("picPanel", (cell % 7) * 56.57 + 28, (cell / 7) * 57.33 + 28);
        user.Click("cmdOK");
    };
}

}  // namespace quillfen::testing
