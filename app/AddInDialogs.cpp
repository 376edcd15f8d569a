/*
 * Builds, once, the dialog class names from the QF_ADDIN_DIALOGS list and looks up each dialog's
 * answering and silent control names in the table that DialogControls.inc fills; a name not in
 * that table gets empty lists.
 */
#include "AddInDialogs.h"

#include <map>

namespace quillfen::app::AddInDialogs {

const std::vector<std::string>& Names() {
#define QF_DIALOG_NAME(Class) #Class,
    // The order is the macro list's own, since nothing sorts it here.
    static const std::vector<std::string> names = {QF_ADDIN_DIALOGS(QF_DIALOG_NAME)};
#undef QF_DIALOG_NAME
    return names;
}

namespace {

struct DialogControls {
    std::vector<std::string> answering;
    std::vector<std::string> silent;
};

const DialogControls& Of(const std::string& dialog) {
    static const std::map<std::string, DialogControls> controls = {
#include "DialogControls.inc"
    };
    static const DialogControls none;
    const auto it = controls.find(dialog);
    // Returning the static empty entry keeps the returned references valid for the program's life,
    // even for unknown names.
    return it == controls.end() ? none : it->second;
}

}  // namespace

const std::vector<std::string>& Controls(const std::string& dialog) { return Of(dialog).answering; }

const std::vector<std::string>& SilentControls(const std::string& dialog) { return Of(dialog).silent; }

}  // namespace quillfen::app::AddInDialogs
