/*
 * Builds the font sample for the settings dialog and the style wizard: a borderless box in the
 * dialog's box colour, 645 high, holding a transparent "Sample Text" label that the caller
 * restyles.
 */
#include "settings/FontSample.h"

#include "foundation/CDialogFrame.h"
#include "platform/ui/ControlFactory.h"
#include "platform/ui/Label.h"
#include "platform/ui/PictureBox.h"

namespace quillfen::FontSample {

ui::Label& AddBox(ui::ControlFactory& factory, ui::Form& form, ui::PictureBox& panel, double left, double top,
                  double width) {
    ui::PictureBox& box = factory.NewPictureBox(form, "picSymbolFont", &panel);
    box.Move(left, top, width, 645);
    box.SetBackColor(CDialogFrame::kBoxColour);
    box.SetBorderStyle(0);
    ui::Label& sample = factory.NewLabel(form, "lblCurrentFont", &box);
    // The label is placed in the box's own coordinates; its top of 360 plus its height of 195
    // keeps it inside the 645-high box.
    sample.Move(90, 360, 2325, 195);
    sample.SetCaption("Sample Text");
    sample.SetBackStyle(0);
    return sample;
}

}  // namespace quillfen::FontSample
