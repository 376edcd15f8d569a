#include "AddInDialogs.h"

#include <map>

namespace quillfen::app::AddInDialogs {

const std::vector<std::string>& Names() {
#define QF_DIALOG_NAME(Class) #Class,
    static const std::vector<std::string> names = {QF_ADDIN_DIALOGS(QF_DIALOG_NAME)};
#undef QF_DIALOG_NAME
    return names;
}

const std::vector<std::string>& Controls(const std::string& dialog) {
    static const std::map<std::string, std::vector<std::string>> controls = {
#include "DialogControls.inc"
    };
    static const std::vector<std::string> none;
    const auto it = controls.find(dialog);
    return it == controls.end() ? none : it->second;
}

}  // namespace quillfen::app::AddInDialogs
