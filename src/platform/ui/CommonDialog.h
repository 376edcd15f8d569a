#pragma once

#include <string>

namespace quillfen::ui {

// The common-dialog control a form carries: the caller sets its properties,
// shows one of the dialogs and reads the properties back. With CancelError
// on, a cancelled dialog raises error 32755; with it off, the properties keep
// the values they had.
class CommonDialog {
public:
    bool CancelError = false;
    long Flags = 0;

    std::string FontName;
    float FontSize = 0;
    bool FontBold = false;
    bool FontItalic = false;
    long Min = 0;
    long Max = 0;

    long Color = 0;

    std::string DialogTitle;
    std::string InitDir;
    std::string Filter;
    std::string DefaultExt;
    long FilterIndex = 0;
    std::string FileName;

    void ShowFont();
    void ShowColor();
    void ShowSave();

private:
    void Cancelled() const;
};

}  // namespace quillfen::ui
