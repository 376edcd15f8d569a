#include "flowcharting/CInteractiveFlowcharter.h"

#include <optional>

#include "flowcharting/BranchLayout.h"
#include "flowcharting/CTextParser.h"
#include "flowcharting/StartCell.h"
#include "flowcharting/frmFlowLinePrompt.h"
#include "flowcharting/frmTerminator.h"
#include "foundation/CConfig.h"
#include "foundation/CIniSymbolDataAccess.h"
#include "foundation/CSymbolData.h"
#include "foundation/MErrorHandler.h"
#include "foundation/MGlobalVariables.h"
#include "foundation/MShapeRanges.h"
#include "foundation/MUtilities.h"
#include "foundation/MWindows.h"
#include "foundation/SymbolIds.h"
#include "foundation/Trap.h"
#include "platform/Platform.h"
#include "platform/excel/Application.h"
#include "platform/excel/Characters.h"
#include "platform/excel/ConnectorFormat.h"
#include "platform/excel/GroupShapes.h"
#include "platform/excel/Shape.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/ShapeConstants.h"
#include "platform/excel/TextFrame.h"
#include "platform/excel/TextFrame2.h"
#include "platform/excel/Window.h"
#include "platform/excel/Worksheet.h"
#include "platform/os/SystemInfo.h"
#include "platform/ui/Form.h"
#include "platform/ui/MessageBoxes.h"
#include "runtime/VbError.h"
#include "runtime/VbRules.h"
#include "shapes/BranchLabelPlacement.h"
#include "shapes/CDecisionLabelAdder.h"
#include "shapes/CFlowLineAdder.h"
#include "shapes/CFlowLineFormatter.h"
#include "shapes/CShapeAdder.h"
#include "shapes/CShapeAlignment.h"
#include "shapes/CShapeDimensions.h"
#include "shapes/CShapeFormatter.h"
#include "shapes/TextPieces.h"

namespace quillfen {

namespace {

const char* const kModule = "CInteractiveFlowcharter";
constexpr long kGuideColourIndex = 15;
constexpr long kReadingOrderContext = -5002;

using MGlobalVariables::App;

void SetScreenUpdating(bool on) {
    IgnoreErrors([&] { App().SetScreenUpdating(on); });
}

void SetEvents(bool on) {
    IgnoreErrors([&] { App().SetEnableEvents(on); });
}

float RowUnit() { return MGlobalVariables::GlobalRowHeight; }

std::string ValueText(const excel::CellValue& value) {
    if (const auto* d = std::get_if<double>(&value)) {
        auto* system = platform::Current().system;
        return VbRules::CStr(*d, system ? system->Locale() : VbLocale{});
    }
    if (const auto* s = std::get_if<std::string>(&value)) return *s;
    if (const auto* b = std::get_if<bool>(&value)) return VbRules::CStr(*b);
    return "";
}

bool IsCallout(long type) { return type >= 105 && type <= 124; }

// The edge a shape as drawn reaches past; none when the host will not say.
BranchRoom Reach(excel::Worksheet& wks, excel::Shape& shape) {
    BranchRoom room = BranchRoom::Fits;
    IgnoreErrors([&] { room = BranchLayout::Within(BranchLayout::SheetEdges(wks), shape); });
    return room;
}

// That edge as the user is told it; empty while the shape lies on the sheet.
std::string PastTheEdge(excel::Worksheet& wks, excel::Shape& shape) {
    const BranchRoom room = Reach(wks, shape);
    return room == BranchRoom::Fits ? std::string() : StartCell::Edge(wks, room);
}

// Switches screen updating and event delivery back on however the work ends.
struct RestoreSwitches {
    bool events = true;
    ~RestoreSwitches() {
        if (events) SetEvents(true);
        SetScreenUpdating(true);
    }
};

}  // namespace

CInteractiveFlowcharter::CInteractiveFlowcharter() { Class_Initialize(); }

CInteractiveFlowcharter::~CInteractiveFlowcharter() { Class_Terminate(); }

void CInteractiveFlowcharter::Class_Initialize() {
    m_LastShapeName.clear();
    m_LastDirection = 2;
    Trap({kModule, "Class_Initialize"}, [&] {
        m_ws = std::dynamic_pointer_cast<excel::Worksheet>(App().ActiveSheet());
        if (!m_ws) throw VbError(vberr::kTypeMismatch, "Type mismatch");
        m_wsChange = m_ws->OnChange([this](const excel::Range& target) { m_ws_Change(target); });
        m_ShapeFormatter = std::make_unique<CShapeFormatter>();
        m_TextParser = std::make_unique<CTextParser>();
        m_Symbols = std::make_unique<CSymbolData>();
        {
            CIniSymbolDataAccess access;
            access.InitializeRules(*m_Symbols, m_Prefixes, m_Keywords);
        }
        m_MaxWidth = m_Symbols->GetMaxWidth();
    });
}

void CInteractiveFlowcharter::Class_Terminate() {
    // The sheet's events stop reaching the run before delivery is switched on.
    m_wsChange.Reset();
    m_ws.reset();
    SetEvents(true);
    m_Config.reset();
    m_Symbols.reset();
    m_ShapeFormatter.reset();
    m_CurrentShape.reset();
    m_Prefixes.clear();
    m_Keywords.clear();
    m_TextParser.reset();
    m_EntryCell = excel::Range();
}

std::string CInteractiveFlowcharter::LastShapeName() {
    std::string result;
    IgnoreErrors([&] {
        if (!m_LastShapeName.empty() && m_ws && m_ws->Shapes().Item(m_LastShapeName)) result = m_LastShapeName;
    });
    return result;
}

void CInteractiveFlowcharter::RestartFlowcharting(std::shared_ptr<CConfig> oConfig) {
    m_Config = std::move(oConfig);
    IgnoreErrors([&] { App().ActiveWindow()->SetDisplayGridlines(!m_Config->HideGridlines); });
}

bool CInteractiveFlowcharter::StartFlowcharting(std::shared_ptr<CConfig> oConfig) {
    bool result = true;
    RestoreSwitches restore{false};
    std::shared_ptr<excel::Shape> terminator;
    const bool ran = Trap({kModule, "StartFlowcharting"}, [&] {
        m_Config = std::move(oConfig);
        CConfig& config = VbRules::Obj(m_Config);
        const std::string address = config.UseTempStartLocation ? config.TempStartLocation : config.StartLocation;
        if (!IgnoreErrors([&] { m_EntryCell = VbRules::Obj(m_ws).Range(address); })) {
            RefuseStartCell(StartCell::kInvalid);
            result = false;
            return;
        }
        App().SetScreenUpdating(false);
        m_EntryCell.Select();
        m_CurrentRow = m_EntryCell.Row();
        m_CurrentColumn = m_EntryCell.Column();
        m_Text = config.StartTerminatorText;
        if (!config.StartTerminator) return;

        const float u = RowUnit();
        m_ShapeType = SymbolIds::kTerminator;
        m_CurrentShape = m_ws->Shapes().AddShape(
            SymbolIds::kTerminator, static_cast<float>(m_EntryCell.Left()), static_cast<float>(m_EntryCell.Top()),
            m_Symbols->GetWidth(SymbolIds::kTerminator) * u, m_Symbols->GetMinHeight(SymbolIds::kTerminator) * u);
        terminator = m_CurrentShape;
        m_CurrentShape->TextFrame().Characters()->SetText(m_Text);
        m_ShapeFormatter->SetAllFormatSettings(m_CurrentShape, config, m_Symbols->GetStyle(SymbolIds::kTerminator));
        FitTerminator();

        // The first entry cell: at least two row units of room below the terminator.
        excel::Shape& start = *m_CurrentShape;
        long row = start.BottomRightCell().Row() + 2;
        const long lastRow = m_ws->MaxRows();
        const double bottom = static_cast<double>(start.Top()) + static_cast<double>(start.Height());
        if (row <= lastRow && m_ws->Cells(row, m_CurrentColumn).Top() - bottom < 2.0 * u) ++row;
        if (MGlobalVariables::ExcelVersion >= 12) ++row;
        const bool pastColumn = Reach(*m_ws, start) == BranchRoom::PastLastColumn;
        if (pastColumn || row > lastRow) {
            const std::string startCell = m_EntryCell.AddressLocal(false, false);
            const std::string why =
                pastColumn ? "There is no room at cell " + startCell + " for the Terminator: it would reach beyond " +
                                 StartCell::Edge(*m_ws, BranchRoom::PastLastColumn) +
                                 ".\r\nPlease choose a start cell further left on the sheet."
                           : "There is no room below cell " + startCell +
                                 " for the Terminator and the first entry.\r\nPlease choose a start cell higher up "
                                 "on the sheet.";
            // The sheet ends first: no run, and no terminator left behind.
            IgnoreErrors([&] { start.Delete(); });
            terminator.reset();
            m_CurrentShape.reset();
            RefuseStartCell(why);
            result = false;
            return;
        }
        // The guides only once the run has its first entry cell.
        UpdateGuides();
        App().SetScreenUpdating(true);
        m_EntryCell = m_ws->Cells(row, m_CurrentColumn);
        m_EntryCell.Select();
        m_LastShapeName = start.Name();
        m_LastRow = m_CurrentRow;
        m_LastColumn = m_CurrentColumn;
    });
    if (!ran && terminator) {
        // A start that did not come about leaves no half-made terminator.
        IgnoreErrors([&] { terminator->Delete(); });
        m_CurrentShape.reset();
        m_LastShapeName.clear();
    }
    return ran && result;
}

void CInteractiveFlowcharter::RefuseStartCell(const std::string& why) { StartCell::Refuse(VbRules::Obj(m_ws), why); }

void CInteractiveFlowcharter::FitTerminator() {
    excel::Shape& shape = VbRules::Obj(m_CurrentShape);
    const float u = RowUnit();
    const float left = shape.Left();
    const float top = shape.Top();
    if (MGlobalVariables::ExcelVersion >= 12) {
        IgnoreErrors([&] {
            shape.TextFrame2().SetWordWrap(0);
            shape.TextFrame2().SetAutoSize(1);
        });
    }
    const std::int32_t width = m_Symbols->GetWidth(SymbolIds::kTerminator);
    const std::int32_t minHeight = m_Symbols->GetMinHeight(SymbolIds::kTerminator);
    std::int32_t rows = 0;
    {
        CShapeDimensions dimensions;
        rows = dimensions.GetWrappedTextRowCount(m_Text, m_CurrentShape, width);
    }
    if (rows < minHeight) rows = minHeight;
    shape.SetLeft(left);
    shape.SetWidth(static_cast<float>(width) * u);
    shape.SetTop(top);
    shape.SetHeight(static_cast<float>(rows) * u);
    if (MGlobalVariables::ExcelVersion >= 12) {
        // As for every other symbol: the size is set, so the text wraps
        // inside it again instead of running out past both sides.
        IgnoreErrors([&] { shape.TextFrame2().SetAutoSize(excel::msoAutoSizeNone); });
        IgnoreErrors([&] { shape.TextFrame2().SetWordWrap(excel::msoTrue); });
    }
}

void CInteractiveFlowcharter::StopFlowcharting(bool SkipTerminator) {
    struct Cleanup {
        CInteractiveFlowcharter& run;
        ~Cleanup() {
            IgnoreErrors([&] {
                if (run.m_Config && run.m_Config->ShowGuides)
                    VbRules::Obj(run.m_ws).Cells().Interior().SetColorIndex(excel::xlNone);
            });
            SetScreenUpdating(true);
            SetEvents(true);
        }
    } cleanup{*this};

    Trap({kModule, "StopFlowcharting"}, [&] {
        CConfig& config = VbRules::Obj(m_Config);
        excel::Worksheet& wks = VbRules::Obj(m_ws);
        bool wanted = false;
        if (!SkipTerminator) {
            wanted = config.EndTerminator;
            m_Text = config.EndTerminatorText;
        }
        bool found = false;
        if (wanted) {
            // A blank configured text would be found in every terminator;
            // only the usual end words count then.
            const std::string own = VbRules::UCase(m_Text);
            const bool ownCounts = !VbRules::Trim(m_Text).empty();
            excel::Shapes& shapes = wks.Shapes();
            const long count = shapes.Count();
            for (long i = 1; i <= count && !found; ++i) {
                std::shared_ptr<excel::Shape> shape = shapes.Item(i);
                if (shape->AutoShapeType() != SymbolIds::kTerminator) continue;
                IgnoreErrors([&] {
                    const std::string text = VbRules::UCase(shape->TextFrame().Characters()->Text());
                    found = (ownCounts && text.find(own) != std::string::npos) ||
                            text.find("STOP") != std::string::npos || text.find("END") != std::string::npos ||
                            text.find("DONE") != std::string::npos;
                });
            }
            App().SetEnableEvents(false);
            App().SetScreenUpdating(false);
        }
        if (wanted && !found) {
            // The user may have gone to another sheet: the terminator belongs
            // on the run's own, and its cell can be selected only there.
            if (App().ActiveSheet().get() != &wks) wks.Activate();
            m_LastShapeName = GetLastShapeName();
            if (AddStopTerminator()) {
                FitTerminator();
                const std::string edge = PastTheEdge(wks, *m_CurrentShape);
                if (!edge.empty()) {
                    // Not drawn past the sheet's edge: the run ends without it.
                    std::string at;
                    IgnoreErrors([&] { at = m_CurrentShape->TopLeftCell().AddressLocal(false, false); });
                    IgnoreErrors([&] { m_CurrentShape->Delete(); });
                    m_CurrentShape.reset();
                    StartCell::Warn("There is no room at cell " + at + " for the End terminator: it would reach " +
                                    "beyond " + edge + ".\r\nNo End terminator was added.");
                } else {
                    bool showPrompt = false;
                    if (m_LastShapeName.empty()) showPrompt = MShapeRanges::GetNonTemplateShapeCount(2) > 1;
                    if (config.AddFlowLine) AddFlowLineConnector(showPrompt);
                    // Below the End terminator when the sheet goes on that far.
                    const long below = m_CurrentShape->BottomRightCell().Row() + 1;
                    if (below <= wks.MaxRows()) {
                        m_EntryCell = wks.Cells(below, m_CurrentColumn);
                        m_EntryCell.Select();
                    }
                }
            }
        }
        CFlowLineFormatter formatter;
        formatter.SetFlowLineOrder(wks);
    });
}

bool CInteractiveFlowcharter::AddStopTerminator() {
    bool created = false;
    const bool result = Trap({kModule, "AddStopTerminator"}, false, [&] {
        CConfig& config = VbRules::Obj(m_Config);
        excel::Worksheet& wks = VbRules::Obj(m_ws);
        if (!config.EndTerminator) return false;

        std::string address;
        excel::Range active = App().ActiveCell();
        if (active) {
            address = active.AddressLocal(false, false);
        } else if (m_EntryCell) {
            address = m_EntryCell.AddressLocal(false, false);
        } else if (!m_LastShapeName.empty()) {
            std::shared_ptr<excel::Shape> last = wks.Shapes().Item(m_LastShapeName);
            wks.Cells(last->BottomRightCell().Row() + 2, last->TopLeftCell().Column()).Select();
            address = App().Selection().AddressLocal(false, false);
        } else {
            address = "A1";
        }

        const bool screenUpdating = App().ScreenUpdating();
        App().SetScreenUpdating(true);
        bool ok = false;
        {
            frmTerminator dialog;
            MWindows::SetExcelAsFormParent(dialog.Form().hWnd(), 1, 2);
            App().SetScreenUpdating(true);
            dialog.Display(address, "Stop");
            App().SetScreenUpdating(false);
            ok = dialog.OK();
            if (ok) {
                m_Text = dialog.TerminatorText();
                address = dialog.StartLocation();
            }
            dialog.Unload();
        }
        App().SetScreenUpdating(screenUpdating);
        if (!ok) return false;

        excel::Range target = wks.Range(address);
        target.Select();
        m_CurrentRow = target.Row();
        m_CurrentColumn = target.Column();
        m_ShapeType = SymbolIds::kTerminator;
        const float u = RowUnit();
        m_CurrentShape = wks.Shapes().AddShape(SymbolIds::kTerminator, static_cast<float>(target.Left()),
                                               static_cast<float>(target.Top()),
                                               m_Symbols->GetWidth(SymbolIds::kTerminator) * u,
                                               m_Symbols->GetMinHeight(SymbolIds::kTerminator) * u);
        created = true;
        IgnoreErrors([&] {
            m_CurrentShape->TextFrame().Characters()->SetText(m_Text);
            m_CurrentShape->TextFrame().SetReadingOrder(kReadingOrderContext);
        });
        m_ShapeFormatter->SetAllFormatSettings(m_CurrentShape, config, m_Symbols->GetStyle(SymbolIds::kTerminator));
        return true;
    });
    return result || created;
}

std::string CInteractiveFlowcharter::GetLastShapeName() {
    return Trap({"MShapeRanges", "GetLastShapeName", kEntryPoint}, std::string(), [&] {
        std::string result;
        if (!m_LastShapeName.empty()) {
            excel::Worksheet& wks = VbRules::Obj(m_ws);
            IgnoreErrors([&] {
                if (wks.Shapes().Item(m_LastShapeName)) result = m_LastShapeName;
            });
        }
        return result;
    });
}

void CInteractiveFlowcharter::AddFlowLineConnector(bool ShowPrompt) {
    Trap({kModule, "AddFlowLineConnector", kLogOnly, std::string(" (AddFlowLineConnector - 0)")}, [&] {
        if (!m_ws) m_ws = std::dynamic_pointer_cast<excel::Worksheet>(App().ActiveSheet());
        if (MShapeRanges::GetNonTemplateShapeCount(2) < 2) {
            MErrorHandler::LogEvent(kModule, "AddFlowLineConnector", "Shape count < 2");
            return;
        }
        if (!m_CurrentShape) {
            MErrorHandler::LogEvent(kModule, "AddFlowLineConnector", "Invalid current shape reference");
            return;
        }
        excel::Worksheet& wks = VbRules::Obj(m_ws);
        std::shared_ptr<excel::Shape> last;
        if (m_LastShapeName.empty()) {
            ShowPrompt = true;
        } else if (!IgnoreErrors([&] { last = wks.Shapes().Item(m_LastShapeName); }) || !last) {
            MErrorHandler::LogEvent(kModule, "AddFlowLineConnector", "Invalid name for last shape");
            last.reset();
            ShowPrompt = true;
        } else if (IsCallout(last->AutoShapeType()) || IsCallout(m_CurrentShape->AutoShapeType())) {
            return;
        }

        if (ShowPrompt) {
            frmFlowLinePrompt prompt;
            prompt.InitializeSettings(m_ws, m_CurrentShape, *m_Config);
            MWindows::SetExcelAsFormParent(prompt.Form().hWnd(), 1, 2);
            App().SetScreenUpdating(true);
            prompt.ShowModal();
            App().SetScreenUpdating(false);
            prompt.Unload();
        } else {
            CFlowLineAdder adder;
            adder.AddDefaultFlowLine(wks, last, m_CurrentShape, VbRules::Obj(m_Config));
        }
    });
}

void CInteractiveFlowcharter::UpdateGuides() {
    IgnoreErrors([&] { App().ActiveWindow()->SetDisplayGridlines(!m_Config->HideGridlines); });
    bool guides = false;
    IgnoreErrors([&] { guides = VbRules::Obj(m_Config).ShowGuides; });
    if (!guides) return;
    IgnoreErrors([&] { m_ws->Cells().Interior().SetColorIndex(excel::xlNone); });
    IgnoreErrors([&] { m_ws->Rows(m_CurrentRow).Interior().SetColorIndex(kGuideColourIndex); });
    IgnoreErrors([&] { m_ws->Columns(m_CurrentColumn).Interior().SetColorIndex(kGuideColourIndex); });
}

void CInteractiveFlowcharter::SelectNextCell(std::int32_t Direction) {
    if (!m_ws) IgnoreErrors([&] { m_ws = std::dynamic_pointer_cast<excel::Worksheet>(App().ActiveSheet()); });
    bool screenUpdating = true;
    IgnoreErrors([&] { screenUpdating = App().ScreenUpdating(); });
    Trap({kModule, "SelectNextCell"}, [&] {
        CConfig& config = VbRules::Obj(m_Config);
        excel::Worksheet& wks = VbRules::Obj(m_ws);
        std::int32_t entryDirection = 2;
        if (config.FlowDirection == 0) {
            entryDirection = 2;
        } else if (config.FlowDirection == 1) {
            entryDirection = 1;
        } else if (m_LastShapeName.empty() || !m_CurrentShape) {
            entryDirection = 2;
            m_LastDirection = 2;
        } else {
            entryDirection = m_LastDirection;
            m_LastDirection = Direction;
        }

        long row = 0, column = 0;
        switch (entryDirection) {
            case 1: {
                excel::Shape& shape = VbRules::Obj(m_CurrentShape);
                row = shape.TopLeftCell().Row();
                column = shape.BottomRightCell().Column() + 2;
                break;
            }
            case 3: {
                excel::Shape& shape = VbRules::Obj(m_CurrentShape);
                row = shape.TopLeftCell().Row();
                column = shape.TopLeftCell().Column() - m_Symbols->GetMaxWidth() - 2;
                if (column < 1) column = 1;
                break;
            }
            case 0:
                row = m_CurrentRow - 4;
                column = m_CurrentColumn;
                break;
            default: {
                excel::Shape& shape = VbRules::Obj(m_CurrentShape);
                row = shape.BottomRightCell().Row() + 2;
                if (shape.AutoShapeType() == SymbolIds::kDecision || MGlobalVariables::ExcelVersion >= 12) ++row;
                column = m_CurrentColumn;
                break;
            }
        }

        m_EntryDirection = entryDirection;
        if (NoRoomAt(row, column, VbRules::Obj(m_CurrentShape), "symbol")) return;

        // From here on a failure only means another try.
        SetScreenUpdating(true);
        const bool selected = IgnoreErrors([&] {
            m_EntryCell = wks.Cells(row, column);
            m_EntryCell.Select();
        });
        if (!selected) {
            IgnoreErrors([&] {
                if (row < 1) m_EntryCell = wks.Range("A1");
                else m_EntryCell = wks.Cells(row, column);
            });
            IgnoreErrors([&] { m_EntryCell.Select(); });
        }
    });
    IgnoreErrors([&] { App().SetScreenUpdating(screenUpdating); });
}

void CInteractiveFlowcharter::m_ws_Change(const excel::Range& Target) {
    if (!m_ws) return;
    RestoreSwitches restore;
    Trap({kModule, "m_ws_Change"}, [&] {
        App().SetScreenUpdating(false);
        App().SetEnableEvents(false);
        const long columns = Target.ColumnsCount();
        std::vector<std::string> kept;
        for (long c = 1; c <= columns; ++c) {
            const excel::Range column = Target.Columns(c);
            const long rows = column.RowsCount();
            // Only the column's top cell takes its own place, blank or not;
            // every entry below it goes on at the run's entry cells.
            for (long r = 1; r <= rows; ++r)
                ProcessCell(column.Cells(r, 1), r == 1, r < rows, columns == 1 && rows == 1, kept);
        }
        CFlowLineFormatter formatter;
        formatter.SetFlowLineOrder(*m_ws);
        if (!m_NoRoomToTell.empty()) TellNoRoom(kept);
    });
    m_NoRoomToTell.clear();
}

void CInteractiveFlowcharter::TakeOverBranch(std::string name) {
    // A dialog that built nothing names no shape when the previous symbol is
    // a Decision grouped with its labels; the run then goes on below its own
    // previous symbol, and the entry cell is chosen again all the same.
    if (name.empty()) name = m_LastShapeName;
    std::shared_ptr<excel::Shape> shape;
    if (!name.empty()) IgnoreErrors([&] { shape = m_ws->Shapes().Item(name); });
    if (!shape) {
        IgnoreErrors([&] {
            if (m_EntryCell) m_EntryCell.Select();
        });
        return;
    }
    IgnoreErrors([&] {
        m_CurrentShape = shape;
        m_CurrentRow = m_CurrentShape->BottomRightCell().Row() + 2;
        m_CurrentColumn = m_CurrentShape->TopLeftCell().Column();
        UpdateGuides();
        SelectNextCell(2);
        m_LastShapeName = name;
        m_LastRow = m_CurrentRow;
        m_LastColumn = m_CurrentColumn;
    });
}

void CInteractiveFlowcharter::TellNoRoom(const std::vector<std::string>& kept) {
    std::string why = m_NoRoomToTell + "\r\n";
    if (kept.empty())
        why += "Please type the next entry in another cell, or stop flowcharting.";
    else if (kept.size() == 1)
        why += "The entry in cell " + kept.front() +
               " stays there: please type it in another cell, or stop flowcharting.";
    else
        why += "The " + std::to_string(kept.size()) + " entries from cell " + kept.front() +
               " on stay in their cells: please type them in other cells, or stop flowcharting.";
    StartCell::Warn(why);
}

bool CInteractiveFlowcharter::UnderCurrentShape(long row, long column) {
    bool under = false;
    IgnoreErrors([&] {
        excel::Shape& shape = VbRules::Obj(m_CurrentShape);
        const excel::Range topLeft = shape.TopLeftCell();
        const excel::Range bottomRight = shape.BottomRightCell();
        under = row >= topLeft.Row() && row <= bottomRight.Row() && column >= topLeft.Column() &&
                column <= bottomRight.Column();
    });
    return under;
}

void CInteractiveFlowcharter::ProcessCell(const excel::Range& cell, bool first, bool followed, bool alone,
                                          std::vector<std::string>& kept) {
    if (first) m_ColumnKept = false;
    if (VbRules::Trim(cell.Text()).empty()) return;
    CConfig& config = VbRules::Obj(m_Config);

    m_Text = ValueText(cell.Value());
    if (config.Capitalize) m_Text = CapitalizeFirst(m_Text);
    const std::int32_t placedRow = m_CurrentRow;
    const std::int32_t placedColumn = m_CurrentColumn;
    const std::string placedAddress = m_CellAddress;
    // The entry stays in its cell, the run as it was before it; the user is
    // told why once the change is done.
    auto keep = [&](const std::string& why) {
        if (m_NoRoomToTell.empty()) m_NoRoomToTell = why;
        kept.push_back(cell.AddressLocal(false, false));
        m_CurrentRow = placedRow;
        m_CurrentColumn = placedColumn;
        m_CellAddress = placedAddress;
        m_ColumnKept = true;
    };
    // A pasted entry after one that left the run no entry cell, the sheet
    // having ended, or after one that stayed in its cell, has no cell of its
    // own.
    const bool noCell = !first && ((!m_EntryCell && !m_NoRoom.empty()) || m_ColumnKept);
    // A restarted run has no entry cell until its first symbol: an entry
    // before that takes its own cell (even under a blank top cell).
    const bool atEntryCell = !first && m_EntryCell;
    if (!atEntryCell) {
        m_CurrentRow = cell.Row();
        m_CurrentColumn = cell.Column();
        m_CellAddress = cell.AddressLocal(false, false);
    } else {
        m_CurrentRow = m_EntryCell.Row();
        m_CurrentColumn = m_EntryCell.Column();
        m_CellAddress = m_EntryCell.AddressLocal(false, false);
    }
    const bool IsNewColumn = m_CurrentColumn != m_LastColumn;
    m_LastShapeName = GetLastShapeName();

    // A label put alone at the entry cell is stepped past when pasted there,
    // not when typed: the user's Enter has moved on by itself, or stayed at
    // the sheet's last row. The host's Undo list names the change until the
    // parser changes anything; a change of several cells was a paste. Where
    // the list tells nothing, a paste is told by the cell it left active.
    std::optional<bool> pasted;
    if (first && !followed && m_EntryCell && cell == m_EntryCell &&
        CTextParser::MayAddLabel(m_Text, config.PrefixDelimiter))
        pasted = alone ? MUtilities::LatestChangeNotTyped() : true;

    // A label or command word works at the entry's place, as a symbol would
    // be put there; the cell it was typed or pasted in is the one cleared.
    m_TextParser->ParseText(m_Text, config, m_ws, m_Prefixes, m_Keywords, *m_Symbols, m_CellAddress,
                            m_LastShapeName, cell.AddressLocal(false, false));
    if (m_TextParser->IsReserved() || m_TextParser->IsPowerString()) {
        // The parser has done the work and cleared the cell; after "BR" the
        // run goes on below the shape the branch dialog named. A label pasted
        // at the entry cell is stepped past, also as the paste's top or only
        // value; a label typed there leaves the entry cell as it was.
        const auto leftActive = [&] {
            bool active = false;
            IgnoreErrors([&] { active = App().ActiveCell() == cell; });
            return active;
        };
        if (m_TextParser->LastShapeChanged()) TakeOverBranch(m_TextParser->LastShapeName());
        else if (atEntryCell || followed || (pasted ? *pasted : leftActive())) StepPastLabel();
        return;
    }
    // With no entry cell left, an entry also cannot go under the symbol
    // the sheet ended after. Either way it stays in its cell.
    if (noCell || (!m_NoRoom.empty() && UnderCurrentShape(m_CurrentRow, m_CurrentColumn))) {
        keep(m_NoRoom);
        return;
    }
    m_Text = m_TextParser->Text();
    m_ShapeType = m_TextParser->ShapeType();

    const std::shared_ptr<excel::Shape> previous = m_CurrentShape;
    {
        CShapeAdder adder;
        m_CurrentShape = adder.AddShape(m_ws, *m_Symbols, config, *m_ShapeFormatter, m_Text, m_CellAddress,
                                        static_cast<std::int16_t>(m_ShapeType), "");
    }
    if (!m_CurrentShape) {
        // The typed text is never lost: it stays in its cell for the user.
        MErrorHandler::LogEvent(kModule, "m_ws_Change",
                                "No symbol added; the entry stays in cell " + cell.AddressLocal(false, false));
        m_CurrentShape = previous;
        return;
    }
    {
        CShapeDimensions dimensions;
        dimensions.SetShapeDimensions(m_CurrentShape, config, *m_Symbols, m_MaxWidth, IsNewColumn, m_Text);
    }

    bool showPrompt = false;
    std::int32_t direction = 2;
    if (!m_LastShapeName.empty()) {
        std::shared_ptr<excel::Shape> last = m_ws->Shapes().Item(m_LastShapeName);
        CShapeAlignment alignment;
        showPrompt = !alignment.AlignShapes(*m_ws, last, m_CurrentShape, m_CurrentColumn, m_LastColumn,
                                            m_CurrentRow, m_LastRow);
        direction = alignment.FlowDirection();
    } else {
        showPrompt = MShapeRanges::GetNonTemplateShapeCount(2) > 1;
        direction = config.FlowDirection == 1 ? 1 : 2;
    }
    // Where it stands now, sized and aligned, the symbol must lie on the
    // sheet; and with the run out of entry cells it must not cover a symbol
    // there, such as a branch drawn down to the last rows. Otherwise it goes
    // again before anything is joined to it.
    std::string refused = PastTheEdge(*m_ws, *m_CurrentShape);
    if (!refused.empty())
        refused = "There is no room for the symbol at " + m_CellAddress + ": it would reach beyond " + refused + ".";
    else if (!m_NoRoom.empty()) {
        if (const std::shared_ptr<excel::Shape> covered = CoveredSymbol(*m_CurrentShape)) {
            // The symbol in the way is what keeps the entry off, not the
            // missing entry cell: the user is told which it is.
            std::string at;
            IgnoreErrors([&] { at = covered->TopLeftCell().AddressLocal(false, false); });
            refused = at.empty() ? m_NoRoom
                                 : "There is no room for the symbol at " + m_CellAddress +
                                       ": it would lie over the symbol at " + at + ".";
        }
    }
    if (!refused.empty()) {
        IgnoreErrors([&] { m_CurrentShape->Delete(); });
        m_CurrentShape = previous;
        keep(refused);
        return;
    }
    // A Decision's labels may yet take it away, and the entry back to its cell.
    const bool decision = m_ShapeType == SymbolIds::kDecision;
    excel::CellValue typed;
    if (decision) typed = cell.Value();
    cell.ClearContents();

    // What a Decision's labels may yet undo.
    const excel::Range entryCell = m_EntryCell;
    const std::string noRoom = m_NoRoom;
    const std::string noRoomToTell = m_NoRoomToTell;
    const std::int32_t lastDirection = m_LastDirection;

    if (config.AddFlowLine) AddFlowLineConnector(showPrompt);
    UpdateGuides();
    SelectNextCell(direction);
    if (m_CurrentShape->AutoShapeType() == SymbolIds::kDecision) {
        // Labels left apart are told from the rest by the names the sheet had
        // before; grouped ones come in the Decision's group.
        std::set<std::string> before;
        if (!config.GroupBranchLabels) before = TopLevelNames();
        {
            CDecisionLabelAdder labels;
            labels.AddBranchLabels(*m_ws, m_CurrentShape, config, *m_ShapeFormatter);
        }
        const std::vector<std::shared_ptr<excel::Shape>> drawn = LabelsDrawn(config.GroupBranchLabels, before);
        // A label pulled back to the sheet's first column or row stays there,
        // over its Decision if need be; past the last column or row it has
        // no place at all.
        std::string edge;
        for (const auto& shape : drawn)
            if (edge.empty()) edge = PastTheEdge(*m_ws, *shape);
        if (!edge.empty() && decision) {
            // The labels reach past the sheet's edge: the Decision, its flow
            // line and its labels go again, the entry goes back to its cell
            // and the run is as it was before it.
            const std::string at = m_CellAddress;
            TakeAwayDecision(drawn);
            m_CurrentShape = previous;
            m_EntryCell = entryCell;
            m_NoRoom = noRoom;
            m_NoRoomToTell = noRoomToTell;
            m_LastDirection = lastDirection;
            IgnoreErrors([&] { cell.SetValue(typed); });
            keep("There is no room for the branch labels of the Decision at " + at + ": they would reach beyond " +
                 edge + ".");
            UpdateGuides();
            IgnoreErrors([&] {
                if (m_EntryCell) m_EntryCell.Select();
            });
            return;
        }
    }
    m_LastShapeName = m_CurrentShape->Name();
    m_LastRow = m_CurrentRow;
    m_LastColumn = m_CurrentColumn;
}

std::set<std::string> CInteractiveFlowcharter::TopLevelNames() {
    std::set<std::string> names;
    IgnoreErrors([&] {
        excel::Shapes& shapes = m_ws->Shapes();
        for (long i = 1, n = shapes.Count(); i <= n; ++i) names.insert(shapes.Item(i)->Name());
    });
    return names;
}

std::vector<std::shared_ptr<excel::Shape>> CInteractiveFlowcharter::LabelsDrawn(bool grouped,
                                                                               const std::set<std::string>& before) {
    std::vector<std::shared_ptr<excel::Shape>> drawn;
    IgnoreErrors([&] {
        if (grouped) {
            if (std::shared_ptr<excel::Shape> group = m_CurrentShape->ParentGroup()) drawn.push_back(group);
            return;
        }
        excel::Shapes& shapes = m_ws->Shapes();
        for (long i = 1, n = shapes.Count(); i <= n; ++i) {
            std::shared_ptr<excel::Shape> shape = shapes.Item(i);
            if (before.count(shape->Name()) == 0) drawn.push_back(shape);
        }
    });
    return drawn;
}

void CInteractiveFlowcharter::TakeAwayDecision(std::vector<std::shared_ptr<excel::Shape>> drawn) {
    std::string decision;
    IgnoreErrors([&] { decision = m_CurrentShape->Name(); });
    // Its flow lines first, then the labels or the group holding it.
    std::vector<std::shared_ptr<excel::Shape>> lines;
    IgnoreErrors([&] {
        excel::Shapes& shapes = m_ws->Shapes();
        for (long i = 1, n = shapes.Count(); i <= n; ++i) {
            std::shared_ptr<excel::Shape> shape = shapes.Item(i);
            IgnoreErrors([&] {
                if (!shape->Connector()) return;
                excel::ConnectorFormat& ends = shape->ConnectorFormat();
                if ((ends.BeginConnected() && ends.BeginConnectedShape()->Name() == decision) ||
                    (ends.EndConnected() && ends.EndConnectedShape()->Name() == decision))
                    lines.push_back(shape);
            });
        }
    });
    IgnoreErrors([&] {
        if (!m_CurrentShape->ParentGroup()) drawn.push_back(m_CurrentShape);
    });
    for (const auto& shape : lines) IgnoreErrors([&] { shape->Delete(); });
    for (const auto& shape : drawn) IgnoreErrors([&] { shape->Delete(); });
}

std::shared_ptr<excel::Shape> CInteractiveFlowcharter::CoveredSymbol(excel::Shape& shape) {
    std::shared_ptr<excel::Shape> covered;
    IgnoreErrors([&] {
        const std::string name = shape.Name();
        const LabelBox box = BoxOf(shape);
        const auto over = [&](excel::Shape& other) { return LiesOver(box, BoxOf(other)); };
        excel::Shapes& shapes = m_ws->Shapes();
        for (long i = 1, n = shapes.Count(); i <= n && !covered; ++i) {
            std::shared_ptr<excel::Shape> other = shapes.Item(i);
            const long type = other->Type();
            if ((type != excel::msoAutoShape && type != excel::msoGroup) || other->Connector()) continue;
            const std::string otherName = other->Name();
            if (otherName == name || MShapeRanges::IsTemplateShapeName(otherName)) continue;
            if (!over(*other)) continue;
            covered = other;
            // A Decision grouped with its labels is named by the Decision,
            // also when only a label or the group's blank corner is in the
            // way: the group's corner is no symbol the user sees.
            if (type != excel::msoGroup) continue;
            IgnoreErrors([&] {
                std::shared_ptr<excel::Shape> first;
                excel::GroupShapes& members = other->GroupItems();
                for (long k = 1, m = members.Count(); k <= m; ++k) {
                    std::shared_ptr<excel::Shape> member = members.Item(k);
                    if (member->Type() != excel::msoAutoShape || member->Connector()) continue;
                    if (over(*member)) {
                        first = member;
                        break;
                    }
                    if (!first) first = member;
                }
                if (first) covered = first;
            });
        }
    });
    return covered;
}

void CInteractiveFlowcharter::StepPastLabel() {
    // A label pasted in a column takes the entry cell the symbol before it
    // chose; the next value of the paste goes past it in the flow, not over it.
    IgnoreErrors([&] {
        excel::Shapes& shapes = m_ws->Shapes();
        std::shared_ptr<excel::Shape> label = shapes.Item(shapes.Count());
        if (label->Type() != excel::msoTextBox) return;
        if (label->TopLeftCell().AddressLocal(false, false) != m_EntryCell.AddressLocal(false, false)) return;
        const excel::Range end = label->BottomRightCell();
        if (m_EntryDirection == 1) MoveEntryCell(label->TopLeftCell().Row(), end.Column() + 1, *label, "label");
        else if (m_EntryDirection == 2) MoveEntryCell(end.Row() + 1, label->TopLeftCell().Column(), *label, "label");
    });
}

bool CInteractiveFlowcharter::NoRoomAt(long row, long column, excel::Shape& after, const char* what) {
    excel::Worksheet& wks = VbRules::Obj(m_ws);
    const bool pastRow = row > wks.MaxRows();
    if (!pastRow && column <= wks.MaxColumns()) {
        m_NoRoom.clear();
        return false;
    }
    // A sheet that ends first has no cell for the next entry: the run keeps
    // none, rather than one that is already covered, and the user is told
    // once the change is done.
    std::string at;
    IgnoreErrors([&] { at = after.TopLeftCell().AddressLocal(false, false); });
    m_NoRoom = std::string("There is no room ") + (pastRow ? "below" : "to the right of") + " the " + what + " at " +
               at + " for the next entry.";
    if (m_NoRoomToTell.empty()) m_NoRoomToTell = m_NoRoom;
    m_EntryCell = excel::Range();
    return true;
}

void CInteractiveFlowcharter::MoveEntryCell(long row, long column, excel::Shape& after, const char* what) {
    if (NoRoomAt(row, column, after, what)) return;
    m_EntryCell = m_ws->Cells(row, column);
    m_EntryCell.Select();
}

}  // namespace quillfen
