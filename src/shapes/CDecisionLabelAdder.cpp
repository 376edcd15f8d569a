/*
 * Adds branch labels to a newly drawn Decision. AddBranchLabels takes up to four texts, from the
 * configuration or from a prompt form depending on BranchLabelOption. It creates a label box for
 * each non-empty text through AddBranchLabelBox, positions it through SetBranchLabelPosition, and
 * optionally groups the Decision with its labels. Both methods run inside log-only traps, so
 * failures are logged and not rethrown; because placement has its own trap, a failed placement
 * leaves that label where it was made and the loop goes on.
 */
#include "shapes/CDecisionLabelAdder.h"

#include <array>
#include <vector>

#include "foundation/CConfig.h"
#include "foundation/Trap.h"
#include "foundation/MGlobalVariables.h"
#include "foundation/MWindows.h"
#include "platform/excel/Application.h"
#include "platform/excel/Characters.h"
#include "platform/excel/ColorFormat.h"
#include "platform/excel/FillFormat.h"
#include "platform/excel/LineFormat.h"
#include "platform/excel/Shape.h"
#include "platform/excel/ShapeConstants.h"
#include "platform/excel/ShapeRange.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/TextFrame.h"
#include "platform/excel/TextFrame2.h"
#include "platform/excel/Worksheet.h"
#include "platform/ui/Form.h"
#include "platform/ui/TextBox.h"
#include "runtime/VbError.h"
#include "shapes/BranchLabelPlacement.h"
#include "shapes/CShapeFormatter.h"
#include "shapes/StyleColors.h"
#include "shapes/frmBranchLabelPrompt.h"

namespace quillfen {

namespace {
// Option values; any other value, such as 0 or 3, takes the configured texts.
constexpr int kAskForLabels = 1;
constexpr int kNoLabels = 2;
}  // namespace

CDecisionLabelAdder::CDecisionLabelAdder() : m_ModuleName("CDecisionLabelAdder") {}

void CDecisionLabelAdder::AddBranchLabels(excel::Worksheet& oWks, const std::shared_ptr<excel::Shape>& oShape,
                                          const CConfig& oConfig, CShapeFormatter& oShapeFormatter) {
    // Declared outside the trap so the form is still unloaded at the end when the body returns on
    // Cancel or throws.
    std::unique_ptr<frmBranchLabelPrompt> prompt;
    Trap({m_ModuleName, "AddBranchLabels", kLogOnly}, [&] {
        if (oConfig.BranchLabelOption == kNoLabels) return;

        std::array<std::string, 4> texts;
        if (oConfig.BranchLabelOption == kAskForLabels) {
            prompt = std::make_unique<frmBranchLabelPrompt>();
            prompt->txtTop().SetText(oConfig.TopBranchText);
            prompt->txtRight().SetText(oConfig.RightBranchText);
            prompt->txtBottom().SetText(oConfig.BottomBranchText);
            prompt->txtLeft().SetText(oConfig.LeftBranchText);
            // The form gets the host window as its owner before it is shown.
            MWindows::SetExcelAsFormParent(prompt->Form().hWnd(), 1, 2);
            // The user sees the sheet while answering; the run's sheet work
            // goes on with screen updating off.
            if (MGlobalVariables::ExcelApp == nullptr)
                throw VbError(vberr::kObjectNotSet, "Object variable or With block variable not set");
            excel::Application& app = *MGlobalVariables::ExcelApp;
            app.SetScreenUpdating(true);
            prompt->Display(oConfig);
            app.SetScreenUpdating(false);
            // On Cancel nothing is added; the form is unloaded after the trap.
            if (!prompt->OK()) return;
            texts = {prompt->TopText(), prompt->RightText(), prompt->BottomText(), prompt->LeftText()};
            IgnoreErrors([&] { prompt->Unload(); });
            // Reset after the unload so the check after the trap does not unload the form a second
            // time.
            prompt.reset();
        } else {
            texts = {oConfig.TopBranchText, oConfig.RightBranchText, oConfig.BottomBranchText,
                     oConfig.LeftBranchText};
        }

        // The Decision first, then each label in the order it was made.
        std::vector<std::string> names{oShape->Name()};
        for (int i = 0; i < 4; ++i) {
            const std::string& text = texts[static_cast<std::size_t>(i)];
            // Only an empty string is skipped; a configured text of spaces still makes a label.
            if (text.empty()) continue;
            std::shared_ptr<excel::Shape> label = AddBranchLabelBox(oWks, text, oConfig, oShapeFormatter);
            // i + 1 turns the top, right, bottom, left order of the texts into sides 1 to 4.
            SetBranchLabelPosition(*oShape, *label, oConfig, i + 1);
            names.push_back(label->Name());
        }

        // More than one name means at least one label was made; a Decision on its own is never
        // grouped.
        if (oConfig.GroupBranchLabels && names.size() > 1) {
            // A failing Group throws to the trap, leaving the labels placed but ungrouped.
            std::shared_ptr<excel::Shape> group = oWks.Shapes().Range(names)->Group();
            group->SetPlacement(excel::xlMove);
        }
    });
    if (prompt) {
        IgnoreErrors([&] { prompt->Unload(); });
    }
}

// BranchPosition 0 places labels offset and any other value centres them; only 1 brings them in
// front of the Decision, and the rest send them behind it.
void CDecisionLabelAdder::SetBranchLabelPosition(excel::Shape& decision, excel::Shape& label, const CConfig& oConfig,
                                                 int side) {
    Trap({m_ModuleName, "SetBranchLabelPosition", kLogOnly}, [&] {
        // Read after the autosize, so the label's fitted size decides its place.
        const float w = label.Width();
        const float h = label.Height();
        const LabelBox box{decision.Left(), decision.Top(), decision.Width(), decision.Height()};
        const LabelPlace place =
            BranchLabelPlace(box, w, h, MGlobalVariables::GlobalRowHeight, oConfig.BranchPosition == 0, side);
        label.SetTop(place.top);
        label.SetLeft(place.left);
        // A failing z-order change is ignored, which keeps the position just set.
        IgnoreErrors([&] {
            label.ZOrder(oConfig.BranchPosition == 1 ? excel::msoBringToFront : excel::msoSendToBack);
        });
    });
}

}  // namespace quillfen
