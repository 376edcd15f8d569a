/*
 * Shared frame helpers for the shape engine's dialogs: the factory lookup, line placement, button
 * set-up and the outline shadow. DrawBorderLineShadow switches the form to pixels and reads the
 * outline's first points. It then places the two bottom and two right shadow lines and restores
 * the earlier scale, ignoring each step's failure.
 */
#include "shapes/DialogLook.h"

#include "foundation/Trap.h"
#include "platform/Platform.h"
#include "platform/ui/ControlFactory.h"
#include "platform/ui/Form.h"
#include "platform/ui/Line.h"
#include "platform/ui/PushButton.h"
#include "runtime/VbError.h"

namespace quillfen::DialogLook {

// A missing factory raises 91 so the caller's error handling sees it, rather than a null
// dereference.
ui::ControlFactory& Controls() {
    ui::ControlFactory* factory = platform::Current().controls;
    if (factory == nullptr) throw VbError(vberr::kObjectNotSet, "Object variable or With block variable not set");
    return *factory;
}

void PlaceLine(ui::Line& line, double x1, double y1, double x2, double y2, long colour) {
    line.SetX1(x1);
    line.SetY1(y1);
    line.SetX2(x2);
    line.SetY2(y2);
    line.SetBorderColor(colour);
}

void SetUpButton(ui::PushButton& button, const char* caption, double left, double top) {
    // Every frame button gets the same fixed 1110 x 315 twips size; only position and caption
    // vary.
    button.Move(left, top, 1110, 315);
    button.SetCaption(caption);
    button.SetFont(ui::Font{"Tahoma", 8.25});
    button.SetBackColorDown(kButtonDown);
    button.SetTransparentColor(kButtonTransparent);
    button.SetDepthEvent(1);
    button.SetShowFocus(true);
}

void DrawBorderLineShadow(ui::Form& form, ui::Line& bdrLeft, ui::Line& bdrRight, ui::Line& bdrTop,
                          ui::Line& bdrBottom, const ShadowLines& shadow) {
    // Twips stays as the value to restore if reading the current scale fails.
    int scale = ui::kScaleTwips;
    IgnoreErrors([&] { scale = form.ScaleMode(); });
    IgnoreErrors([&] { form.SetScaleMode(ui::kScalePixels); });
    double bl = 0, br = 0, bt = 0, bb = 0;
    IgnoreErrors([&] { bl = bdrLeft.X1(); });
    IgnoreErrors([&] { br = bdrRight.X1(); });
    IgnoreErrors([&] { bt = bdrTop.Y1(); });
    IgnoreErrors([&] { bb = bdrBottom.Y1(); });
    auto show = [](ui::Line* line, double x1, double y1, double x2, double y2, long colour) {
        if (line == nullptr) return;
        IgnoreErrors([&] { PlaceLine(*line, x1, y1, x2, y2, colour); });
        IgnoreErrors([&] { line->SetVisible(true); });
    };
    // With bl 10, br 300, bt 5 and bb 200, lineBottom1 runs (11,201)-(302,201) and lineBottom2
    // (12,202)-(303,202); each outer line sits one pixel further out and reaches one further.
    show(shadow.lineBottom1, bl + 1, bb + 1, br + 2, bb + 1, kShadowInner);
    show(shadow.lineBottom2, bl + 2, bb + 2, br + 3, bb + 2, kShadowOuter);
    show(shadow.lineRight1, br + 1, bt + 1, br + 1, bb + 2, kShadowInner);
    show(shadow.lineRight2, br + 2, bt + 2, br + 2, bb + 3, kShadowOuter);
    // The saved scale is put back last so callers keep working in their own units.
    IgnoreErrors([&] { form.SetScaleMode(scale); });
}

}  // namespace quillfen::DialogLook
