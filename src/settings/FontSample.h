#pragma once

namespace quillfen::ui {
class ControlFactory;
class Form;
class Label;
class PictureBox;
}  // namespace quillfen::ui

// The "Font:" sample of the settings dialog and the style wizard.
namespace quillfen::FontSample {

// Adds the box `picSymbolFont` to the panel at left, top (twips), `width`
// wide, with the label `lblCurrentFont` "Sample Text" in it, and returns
// the label, which the dialog shows in the symbols' font.
ui::Label& AddBox(ui::ControlFactory& factory, ui::Form& form, ui::PictureBox& panel, double left, double top,
                  double width);

}  // namespace quillfen::FontSample
