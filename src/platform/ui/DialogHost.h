#pragma once

namespace quillfen::ui {

class Form;

// Shows the add-in's dialogs modally. ShowModal returns when the user has
// hidden the dialog. A dialog that hides itself from one of its handlers and
// shows itself again stays in the same modal session.
class DialogHost {
public:
    virtual ~DialogHost() = default;

    // owner: the dialog that opens this one, or none when the dialog's owner
    // is the spreadsheet's window (set through the window manager).
    virtual void ShowModal(Form& form, Form* owner = nullptr) = 0;
};

}  // namespace quillfen::ui
