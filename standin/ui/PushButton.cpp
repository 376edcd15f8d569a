#include "standin/ui/PushButton.h"

#include "standin/ui/Form.h"

namespace quillfen::standin {

// One default and one cancel button per form: setting the role on one takes
// it from the others, as the host does.
void PushButton::SetDefault(bool on) {
    if (on) {
        for (Widget* w : form_.Widgets())
            if (auto* b = dynamic_cast<PushButton*>(w); b != nullptr && b != this) b->default_ = false;
    }
    default_ = on;
}

void PushButton::SetCancel(bool on) {
    if (on) {
        for (Widget* w : form_.Widgets())
            if (auto* b = dynamic_cast<PushButton*>(w); b != nullptr && b != this) b->cancel_ = false;
    }
    cancel_ = on;
}

}  // namespace quillfen::standin
