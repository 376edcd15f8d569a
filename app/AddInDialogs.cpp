#include "AddInDialogs.h"

namespace quillfen::app::AddInDialogs {

const std::vector<std::string>& Names() {
#define QF_DIALOG_NAME(Class) #Class,
    static const std::vector<std::string> names = {QF_ADDIN_DIALOGS(QF_DIALOG_NAME)};
#undef QF_DIALOG_NAME
    return names;
}

}  // namespace quillfen::app::AddInDialogs
