#include "flowcharting/frmFlowLinePrompt.h"

#include <cmath>

#include "flowcharting/ConnectionShapeList.h"
#include "shapes/SymbolPictures.h"
#include "foundation/CConfig.h"
#include "foundation/MUtilities.h"
#include "foundation/Trap.h"
#include "platform/Platform.h"
#include "platform/excel/GroupShapes.h"
#include "platform/excel/Shape.h"
#include "platform/excel/ShapeConstants.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/Worksheet.h"
#include "platform/ui/ControlFactory.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/Label.h"
#include "platform/ui/Line.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/PushButton.h"
#include "runtime/VbError.h"
#include "runtime/VbRules.h"
#include "shapes/CFlowLineAdder.h"

namespace quillfen {

namespace {

constexpr long kGridBackColour = 0xFAFAFA;  // RGB(250, 250, 250)

}  // namespace

frmFlowLinePrompt::frmFlowLinePrompt()
    : CDialogFrame("frmFlowLinePrompt", " Add Flow Line Connector", MUtilities::HelpContext::frmFlowLinePrompt),
      m_ModuleName("frmFlowLinePrompt") {
    ui::ControlFactory& f = Controls();
    ui::Form& form = *m_Form;
    form.SetWidth(6150);
    form.SetHeight(6030);

    ui::PictureBox& panel = AddPanel(5955, 5415);
    PlacePanelOutline(panel, f.NewLine(form, "Line1", &panel), f.NewLine(form, "Line2", &panel),
                      f.NewLine(form, "Line3", &panel), f.NewLine(form, "Line4", &panel));

    ui::PictureBox& listBlock = f.NewPictureBox(form, "picLastGrid", &panel);
    listBlock.SetBorderStyle(0);
    listBlock.SetBackColor(kPanelColour);
    listBlock.Move(90, 90, 5730, 3255);
    AddHeading("lblFlowLine", "Select Last Symbol", &listBlock).Move(30, 30, 1700, 240);
    ui::Line& rule = f.NewLine(form, "lineLastGrid", &listBlock);
    rule.SetX1(1800);
    rule.SetY1(180);
    rule.SetX2(5670);
    rule.SetY2(180);
    rule.SetBorderColor(kRuleColour);
    m_Grid = &f.NewGrid(form, "iGridLastShape", &listBlock);
    m_Grid->Move(30, 390, 5685, 2655);
    m_imlShapes = &f.NewImageList(form, "imlShapes");

    m_Sides = std::make_unique<ConnectionSidePicker>(m_ModuleName, form, &panel, "Connection side from last shape:",
                                                     "Connection side to new shape:", 90, 3150, 2775, 2970, 3150,
                                                     2865, 2100);

    AddStandardButtons(true);
    cmdHelp->Move(90, 5595, 1110, 345);
    cmdOK->SetCaption("&Add flow line");
    cmdOK->Move(2700, 5595, 1650, 345);
    cmdCancel->SetCaption("&Don't add flow line");
    cmdCancel->Move(4410, 5595, 1650, 345);

    m_Grid->CellSelectionChange.Connect([this](long row, long, bool) {
        if (m_Ready) m_ChosenRow = row;
    });
    m_Grid->AfterSelectionChange.Connect([this] {
        if (!m_Ready) return;
        Trap({m_ModuleName, "iGridCurShape_AfterSelectionChange"}, [&] { SetArrowPositions(); });
    });

    // Loading: the pictures of the list and the panel shadow.
    IgnoreErrors([&] { SymbolPictures::LoadInto(*m_imlShapes, 16); });
    DrawPanelShadow();
}

frmFlowLinePrompt::~frmFlowLinePrompt() = default;

void frmFlowLinePrompt::InitializeSettings(const std::shared_ptr<excel::Worksheet>& CurrentWorksheet,
                                           const std::shared_ptr<excel::Shape>& CurrentShape,
                                           const CConfig& ConfigSettings) {
    Trap({m_ModuleName, "Display"}, [&] {
        m_Worksheet = CurrentWorksheet;
        m_CurrentShape = CurrentShape;
        m_Config = &ConfigSettings;
        InitializeGrids();
        m_Sides->ShowLastConnectionArrows(2);
        m_Sides->ShowCurrentConnectionArrows(0);
        m_Ready = true;
        Trap({m_ModuleName, "SetArrowPositions"}, [&] { SetArrowPositions(); });
    });
}

void frmFlowLinePrompt::InitializeGrids() {
    Trap({m_ModuleName, "InitializeGrids"}, [&] {
        ui::Grid& g = *m_Grid;
        g.SetRedraw(false);
        g.SetCellFont(ui::Font{"Tahoma", 8});
        ui::Font header{"Tahoma", 8};
        header.bold = true;
        g.SetHeaderFont(header);
        g.SetOption("BackColorBkg", ui::Value(static_cast<long>(kGridBackColour)));
        g.SetEditable(false);
        g.SetRowMode(true);
        const int tpp = Controls().TwipsPerPixelY();
        g.SetDefaultRowHeight(static_cast<long>(VbRules::Round(240.0 / tpp + 1)));
        g.SetImageList(m_imlShapes);
        g.AddCol("shapetype", "Symbol");
        g.AddCol("topleftcell", "Cell");
        g.AddCol("shapetext", "Text");
        g.AddCol("shapename", "ShapeName", false);
        g.AddCol("radius", "Radius", false);
        PopulateLastGrid();
        g.SetRedraw(true);
    });
}

void frmFlowLinePrompt::PopulateLastGrid() {
    Trap({m_ModuleName, "PopulateLastGrid"}, [&] {
        excel::Shape& current = VbRules::Obj(m_CurrentShape);
        const double rx = static_cast<double>(current.Left()) + static_cast<double>(current.Width()) / 2;
        const double ry = static_cast<double>(current.Top()) + static_cast<double>(current.Height()) / 2;
        ui::Grid& g = *m_Grid;
        ConnectionShapeList::Populate(VbRules::Obj(m_Worksheet), current.Name(),
                                      [&](const ConnectionShapeList::Item& item) {
                                          const long row = g.AddRow();
                                          g.SetCellIcon(row, "shapetype", item.autoShapeType - 1);
                                          g.SetCellValue(row, "topleftcell", ui::Value(item.cell));
                                          g.SetCellValue(row, "shapetext", ui::Value(item.text));
                                          g.SetCellValue(row, "shapename", ui::Value(item.name));
                                          g.SetCellValue(row, "radius",
                                                         ui::Value(ConnectionShapeList::Distance(
                                                             rx, ry, item.centreX, item.centreY)));
                                      });
        SortLastGrid();
        g.AutoWidthCol("shapetype");
        g.AutoWidthCol("topleftcell");
        g.AutoWidthCol("shapetext");
        // Row 1 is the nearest symbol; an empty list has none and fails here.
        g.SetCurRow(1);
        m_ChosenRow = 1;
    });
}

void frmFlowLinePrompt::SortLastGrid() {
    Trap({m_ModuleName, "SortLastGrid"}, [&] { m_Grid->Sort("radius"); });
}

void frmFlowLinePrompt::SetArrowPositions() {
    const std::string name = m_Grid->CellValue(m_ChosenRow, "shapename").ToText();
    excel::Worksheet& wks = VbRules::Obj(m_Worksheet);
    std::shared_ptr<excel::Shape> from = wks.Shapes().Item(name);
    m_Sides->SetArrowPositions(wks, from, m_CurrentShape);
}

void frmFlowLinePrompt::cmdOK_Click() {
    Trap({m_ModuleName, "cmdOK_Click"}, [&] {
        const long row = m_Grid->CurRow();
        const std::string name = m_Grid->CellValue(row, 4).ToText();
        excel::Worksheet& wks = VbRules::Obj(m_Worksheet);
        std::shared_ptr<excel::Shape> taken = ConnectionShapeList::Find(wks, name);
        if (!taken) {
            ui::MessageBoxes* boxes = platform::Current().messageBoxes;
            if (boxes == nullptr) throw VbError(vberr::kObjectRequired, "Object required");
            boxes->MsgBox("Quillfen could not locate the selected shape.\r\nPlease select another shape or click "
                          "Cancel to exit.",
                          ui::vbCritical | ui::vbOKOnly, "Shape not found");
            return;
        }
        if (m_Config == nullptr) throw VbError(vberr::kObjectNotSet, "Object variable or With block variable not set");
        {
            CFlowLineAdder adder;
            adder.AddUserDefinedFlowLine(wks, taken, m_CurrentShape, m_Sides->FromSide(), m_Sides->ToSide(),
                                         *m_Config, false);
        }
        // The references are released only now that the dialog closes, so a
        // failure above leaves it usable for another try.
        m_Form->Hide();
        FreeObjects();
    });
}

void frmFlowLinePrompt::cmdCancel_Click() {
    IgnoreErrors([&] {
        FreeObjects();
        m_Form->Hide();
    });
}

void frmFlowLinePrompt::FreeObjects() {
    m_CurrentShape.reset();
    m_Worksheet.reset();
    m_Config = nullptr;
}

}  // namespace quillfen
