#pragma once

#include <cstdint>

#include "shapes/CStylePicker.h"

namespace quillfen {

// " Flow Line Style": the user picks one of the 21 line styles from a
// palette of 7 x 3 samples. The caller shows it modally, with its own
// dialog as owner, after InitializeSettings, and reads OK and StyleId.
class frmFlowLineStyles : public CStylePicker {
public:
    frmFlowLineStyles();
    ~frmFlowLineStyles() override;

    // A style outside 1 to 21 selects style 1.
    void InitializeSettings(std::int16_t StyleId);

    // Opens the picker over `owner` on `style`, as the line-style buttons
    // do; after OK true, with `style` the choice. The picker is unloaded
    // however it ends; a failure is passed on.
    static bool Choose(CDialogFrame& owner, std::int16_t& style);

private:
    void Form_Paint();

    ui::PictureBox* picCurStyle = nullptr;
    ui::Line* Line1 = nullptr;
};

}  // namespace quillfen
