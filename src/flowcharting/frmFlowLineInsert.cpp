#include "flowcharting/frmFlowLineInsert.h"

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

void ShapeNotFound(const std::string& which) {
    ui::MessageBoxes* boxes = platform::Current().messageBoxes;
    if (boxes == nullptr) throw VbError(vberr::kObjectRequired, "Object required");
    boxes->MsgBox("An error occured when Quillfen tried to locate the '" + which +
                      "' symbol.\r\nPlease select another symbol or click Cancel to exit.",
                  ui::vbCritical | ui::vbOKOnly, "Shape not found");
}

}  // namespace

frmFlowLineInsert::frmFlowLineInsert()
    : CDialogFrame("frmFlowLineInsert", " Insert Flow Line Connector", MUtilities::HelpContext::frmFlowLineInsert),
      m_ModuleName("frmFlowLineInsert") {
    ui::ControlFactory& f = Controls();
    ui::Form& form = *m_Form;
    form.SetWidth(6975);
    form.SetHeight(6210);

    ui::PictureBox& panel = AddPanel(6780, 5595);
    PlacePanelOutline(panel, f.NewLine(form, "Line1", &panel), f.NewLine(form, "Line2", &panel),
                      f.NewLine(form, "Line3", &panel), f.NewLine(form, "Line4", &panel));

    auto listBlock = [&](const std::string& name, const std::string& heading, const std::string& caption,
                         const std::string& gridName, double left) -> ui::Grid& {
        ui::PictureBox& block = f.NewPictureBox(form, name, &panel);
        block.SetBorderStyle(0);
        block.SetBackColor(kPanelColour);
        block.Move(left, 90, 3255, 3255);
        AddHeading(heading, caption, &block).Move(30, 30, 1300, 240);
        ui::Line& rule = f.NewLine(form, "line" + name.substr(3), &block);
        rule.SetX1(1400);
        rule.SetY1(180);
        rule.SetX2(3195);
        rule.SetY2(180);
        rule.SetBorderColor(kRuleColour);
        ui::Grid& grid = f.NewGrid(form, gridName, &block);
        grid.Move(30, 390, 3210, 2850);
        return grid;
    };
    m_FromGrid = &listBlock("picLastGrid", "lblFlowLine", "From Symbol", "iGridLastShape", 90);
    m_ToGrid = &listBlock("picCurGrid", "lblToShape", "To Symbol", "iGridCurShape", 3435);
    m_imlShapes = &f.NewImageList(form, "imlShapes");

    m_Sides = std::make_unique<ConnectionSidePicker>(m_ModuleName, form, &panel, "Connection side from first shape:",
                                                     "Connection side to second shape:", 90, 3420, 3255, 3435, 3420,
                                                     3255, 2070);

    AddStandardButtons(true);
    cmdHelp->Move(90, 5775, 1110, 345);
    cmdOK->SetCaption("&Add flow line");
    cmdOK->Move(3525, 5775, 1650, 345);
    cmdCancel->SetCaption("&Don't add flow line");
    cmdCancel->Move(5235, 5775, 1650, 345);

    // The grid reports the row that gained the selection last, so the row
    // kept is the selected one whatever the flag says.
    m_FromGrid->CellSelectionChange.Connect([this](long row, long, bool) {
        if (m_Ready) m_FromRow = row;
    });
    m_ToGrid->CellSelectionChange.Connect([this](long row, long, bool) {
        if (m_Ready) m_ToRow = row;
    });
    m_FromGrid->AfterSelectionChange.Connect([this] {
        if (!m_Ready) return;
        Trap({m_ModuleName, "iGridLastShape_AfterSelectionChange"}, [&] { SetArrowPositions(); });
    });
    m_ToGrid->AfterSelectionChange.Connect([this] {
        if (!m_Ready) return;
        Trap({m_ModuleName, "iGridCurShape_AfterSelectionChange"}, [&] { SetArrowPositions(); });
    });

    IgnoreErrors([&] { SymbolPictures::LoadInto(*m_imlShapes, 16); });
}

frmFlowLineInsert::~frmFlowLineInsert() = default;

void frmFlowLineInsert::Display(const std::shared_ptr<excel::Worksheet>& CurrentWorksheet) {
    Trap({m_ModuleName, "Display"}, [&] {
        m_Worksheet = CurrentWorksheet;
        m_Config = std::make_unique<CConfig>();
        m_Config->LoadConfigData();
        m_Ready = false;
        InitializeGrids();
        DrawPanelShadow();
        m_Sides->ShowLastConnectionArrows(2);
        m_Sides->ShowCurrentConnectionArrows(0);
        m_Ready = true;
        if (m_FromGrid->RowCount() > 0) Trap({m_ModuleName, "SetArrowPositions"}, [&] { SetArrowPositions(); });
        ShowModal();
    });
}

void frmFlowLineInsert::InitializeGrids() {
    Trap({m_ModuleName, "InitializeGrids"}, [&] {
        m_FromGrid->SetRedraw(false);
        m_ToGrid->SetRedraw(false);
        InitializeGrid(*m_FromGrid);
        InitializeGrid(*m_ToGrid);
        PopulateGrids();
        m_FromGrid->SetRedraw(true);
        m_ToGrid->SetRedraw(true);
    });
}

void frmFlowLineInsert::InitializeGrid(ui::Grid& g) {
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
    g.AddCol("symbolid", "Symbol");
    g.AddCol("topleftcell", "Cell");
    g.AddCol("shapetext", "Text");
    g.AddCol("shapename", "ShapeName", false);
}

void frmFlowLineInsert::PopulateGrids() {
    Trap({m_ModuleName, "PopulateGrids"}, [&] {
        ConnectionShapeList::Populate(VbRules::Obj(m_Worksheet), "", [&](const ConnectionShapeList::Item& item) {
            for (ui::Grid* g : {m_FromGrid, m_ToGrid}) {
                const long row = g->AddRow();
                g->SetCellIcon(row, "symbolid", item.autoShapeType - 1);
                g->SetCellValue(row, "topleftcell", ui::Value(item.cell));
                g->SetCellValue(row, "shapetext", ui::Value(item.text));
                g->SetCellValue(row, "shapename", ui::Value(item.name));
            }
        });
        for (ui::Grid* g : {m_FromGrid, m_ToGrid}) {
            g->AutoWidthCol("symbolid");
            g->AutoWidthCol("topleftcell");
            g->AutoWidthCol("shapetext");
        }
        // Both lists start on the first symbol. A sheet without symbols
        // gives empty lists, which have no row to make current.
        if (m_FromGrid->RowCount() > 0) {
            m_FromGrid->SetCurRow(1);
            m_ToGrid->SetCurRow(1);
        }
        m_FromRow = 1;
        m_ToRow = 1;
    });
}

void frmFlowLineInsert::SetArrowPositions() {
    const std::string fromName = m_FromGrid->CellValue(m_FromRow, "shapename").ToText();
    const std::string toName = m_ToGrid->CellValue(m_ToRow, "shapename").ToText();
    excel::Worksheet& wks = VbRules::Obj(m_Worksheet);
    std::shared_ptr<excel::Shape> from = wks.Shapes().Item(fromName);
    std::shared_ptr<excel::Shape> to = wks.Shapes().Item(toName);
    m_Sides->SetArrowPositions(wks, from, to);
}

void frmFlowLineInsert::cmdOK_Click() {
    Trap({m_ModuleName, "cmdOK_Click"}, [&] {
        const std::string fromName = m_FromGrid->CellValue(m_FromRow, 4).ToText();
        excel::Worksheet& wks = VbRules::Obj(m_Worksheet);
        std::shared_ptr<excel::Shape> from = ConnectionShapeList::Find(wks, fromName);
        if (!from) {
            ShapeNotFound("From");
            return;
        }
        const std::string toName = m_ToGrid->CellValue(m_ToRow, 4).ToText();
        std::shared_ptr<excel::Shape> to = ConnectionShapeList::Find(wks, toName);
        if (!to) {
            ShapeNotFound("To");
            return;
        }
        if (!m_Config) throw VbError(vberr::kObjectNotSet, "Object variable or With block variable not set");
        {
            CFlowLineAdder adder;
            adder.AddUserDefinedFlowLine(*m_Worksheet, from, to, m_Sides->FromSide(), m_Sides->ToSide(), *m_Config,
                                         false);
        }
        // The sheet and configuration are released only once the dialog
        // closes, so a failure above leaves it usable for another try.
        m_Form->Hide();
        FreeObjects();
    });
}

void frmFlowLineInsert::cmdCancel_Click() {
    IgnoreErrors([&] {
        FreeObjects();
        m_Form->Hide();
    });
}

void frmFlowLineInsert::FreeObjects() {
    m_Worksheet.reset();
    m_Config.reset();
}

}  // namespace quillfen
