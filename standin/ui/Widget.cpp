/*
 * Decides whether a user could act on a control, and fails a scripted user action when not.
 * Reachable and UserReach test the same five conditions. UserReach tests them in a fixed order:
 * form shown, then control and container visible, then control and container enabled. The first
 * failing condition names the message, and UserReachAndFocus moves focus only after all five pass.
 */
#include "standin/ui/Widget.h"

#include "platform/ui/Control.h"
#include "standin/ScriptFailure.h"
#include "standin/ui/Container.h"
#include "standin/ui/Form.h"

namespace quillfen::standin {

bool Widget::Reachable() {
    const ui::Control& c = AsControl();
    return c.Visible() && c.Enabled() && Parent()->ContainerShown() && Parent()->ContainerEnabled() &&
           OwnerForm().Visible();
}

std::string Widget::Label() {
    return WidgetIndex() < 0 ? WidgetName() : WidgetName() + "(" + std::to_string(WidgetIndex()) + ")";
}

void Widget::UserReach() {
    const ui::Control& c = AsControl();
    if (!OwnerForm().Visible()) throw ScriptFailure(OwnerForm().Name() + " is not shown");
    if (!c.Visible() || !Parent()->ContainerShown()) throw ScriptFailure(Label() + " is not visible");
    if (!c.Enabled() || !Parent()->ContainerEnabled()) throw ScriptFailure(Label() + " is disabled");
}

void Widget::UserReachAndFocus() {
    UserReach();
    if (Focusable()) OwnerForm().MoveFocus(this);
}

}  // namespace quillfen::standin
