#include "settings/FontSample.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "foundation/CDialogFrame.h"
#include "standin/ui/ControlFactory.h"
#include "standin/ui/Form.h"
#include "standin/ui/Label.h"
#include "standin/ui/PictureBox.h"

namespace quillfen {
namespace {

// The settings dialog and the style wizard keep the sample's bottom edge
// as its font changes, in the coordinates of the box it sits in.
TEST(FontSample, SampleTextSitsInALightBoxOnThePanel) {
    standin::ControlFactory factory;
    std::unique_ptr<ui::Form> owned = factory.NewForm("frmTest");
    auto& form = dynamic_cast<standin::Form&>(*owned);
    auto& panel = dynamic_cast<standin::PictureBox&>(factory.NewPictureBox(form, "picPanel"));

    ui::Label& sample = FontSample::AddBox(factory, form, panel, 180, 5370, 1830);

    auto& box = dynamic_cast<standin::PictureBox&>(*form.Find("picSymbolFont", -1));
    EXPECT_EQ(box.Parent(), &panel);
    EXPECT_EQ((std::vector<double>{box.Left(), box.Top(), box.Width(), box.Height()}),
              (std::vector<double>{180, 5370, 1830, 645}));
    EXPECT_EQ(box.BackColor(), CDialogFrame::kBoxColour);
    EXPECT_EQ(box.BorderStyle(), 0);
    auto& label = dynamic_cast<standin::Label&>(*form.Find("lblCurrentFont", -1));
    EXPECT_EQ(&label, &sample);
    EXPECT_EQ(label.Parent(), &box);
    EXPECT_EQ((std::vector<double>{label.Left(), label.Top()}), (std::vector<double>{90, 360}));
    EXPECT_EQ(label.Caption(), "Sample Text");
    EXPECT_EQ(label.BackStyle(), 0);
}

}  // namespace
}  // namespace quillfen
