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

private:
    void Form_Paint();

    ui::PictureBox* picCurStyle = nullptr;
    ui::Line* Line1 = nullptr;
};

}  // namespace quillfen
