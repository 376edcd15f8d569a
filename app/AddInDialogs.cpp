#include "AddInDialogs.h"

namespace quillfen::app::AddInDialogs {

const std::vector<std::string>& Names() {
    static const std::vector<std::string> names = {
#define QF_DIALOG(Class, name) name,
#include "DialogList.inc"
#undef QF_DIALOG
    };
    return names;
}

}  // namespace quillfen::app::AddInDialogs
