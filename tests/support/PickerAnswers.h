#pragma once

// Scripted answers for the two style pickers, clicking their palettes as a
// user does, so that the pickers' own choice logic is used; and the preview
// a dialog shows of the style chosen.
#include <string>

#include "foundation/CDialogFrame.h"
#include "platform/os/Picture.h"
#include "standin/Host.h"
#include "standin/ui/DialogHost.h"
#include "standin/ui/Form.h"
#include "standin/ui/PictureBox.h"
#include "standin/ui/UiStandins.h"
#include "standin/ui/UserDriver.h"

namespace quillfen::testing {

// The symbol style picker: the style's tab, its palette cell, an "Apply
// to" option (3 only where the picker shows it), OK.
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

// Queue those answers for the pickers' next showing on the host.
inline void AnswerStylePicker(standin::Host& host, int style, int appliesTo) {
    standin::DialogsOf(host).Queue("frmStyles", StylePickerAnswer(style, appliesTo));
}
inline void AnswerLinePicker(standin::Host& host, int style) {
    standin::DialogsOf(host).Queue("frmFlowLineStyles", LinePickerAnswer(style));
}

// The file the picture in one of the dialog's picture boxes was loaded
// from; "" while it shows none.
inline std::string PictureSource(CDialogFrame& dialog, const std::string& box) {
    auto* w = dynamic_cast<standin::Form&>(dialog.Form()).Find(box, -1);
    auto picture = dynamic_cast<standin::PictureBox&>(*w).Picture();
    return picture ? picture->Source() : "";
}

}  // namespace quillfen::testing
