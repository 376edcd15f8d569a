/*
 * Draws a key on a worksheet with one sample and one label for each distinct symbol type and
 * flow-line kind found on the active sheet, framed and grouped under kKeyName. CreateFlowchartKey
 * runs in order: count the shapes, ask about an existing key (FindFlowchartKey fills m_ExistingKey
 * for ConfirmReplaceFlowchartKey), collect the sheet's symbols into m_SymbolTypes and
 * m_FlowLineKinds without duplicates and in first-seen order, prompt for a cell, check the room,
 * draw the pieces, check the room again, then frame and group them. m_Worksheet is the state these
 * methods share; it is set at the start and reset on each return. Most steps run in their own
 * IgnoreErrors, so one failed call leaves the remaining steps to run.
 */
#include "tools/CFlowchartKey.h"

#include <algorithm>
#include <iterator>

#include "foundation/CConfig.h"
#include "foundation/CIniSymbolDataAccess.h"
#include "foundation/CSymbolData.h"
#include "foundation/MGlobalVariables.h"
#include "foundation/MUtilities.h"
#include "foundation/SymbolIds.h"
#include "foundation/Trap.h"
#include "platform/Platform.h"
#include "platform/excel/Application.h"
#include "platform/excel/Characters.h"
#include "platform/excel/FillFormat.h"
#include "platform/excel/Font.h"
#include "platform/excel/GroupShapes.h"
#include "platform/excel/LineFormat.h"
#include "platform/excel/Range.h"
#include "platform/excel/Shape.h"
#include "platform/excel/ShapeConstants.h"
#include "platform/excel/ShapeRange.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/TextFrame.h"
#include "platform/excel/TextFrame2.h"
#include "platform/excel/Worksheet.h"
#include "platform/ui/InputBoxes.h"
#include "platform/ui/MessageBoxes.h"
#include "runtime/VbError.h"
#include "runtime/VbRules.h"
#include "shapes/CFlowLineFormatter.h"
#include "shapes/CShapeFormatter.h"
#include "shapes/StyleColors.h"

namespace quillfen {

namespace {

// kSolid and kDashed are the two flow-line kinds stored in m_FlowLineKinds and compared when
// drawing.
constexpr const char* kCrLf = "\r\n";
constexpr const char* kSolid = "solid";
constexpr const char* kDashed = "dashed";
// A sample starts this far right of its entry cell's left edge.
constexpr float kSampleIndent = 12;
// A label starts this far right of its entry cell's right edge.
constexpr float kLabelGap = 24;
// The frame reaches this far past the furthest label edge, both to the right and below.
constexpr float kFrameMargin = 12;

using MGlobalVariables::App;

using MUtilities::MsgBox;

// A cell's box in points.
struct Box {
    float left = 0;
    float top = 0;
    float width = 0;
    float height = 0;
};

// Narrowed to float so cell positions compare directly with shape positions.
Box CellBox(const excel::Range& cell) {
    return {static_cast<float>(cell.Left()), static_cast<float>(cell.Top()), static_cast<float>(cell.Width()),
            static_cast<float>(cell.Height())};
}

// Shapes are kept in single precision: an edge that meets the sheet's own
// edge within this much still lies on the sheet.
constexpr float kEdgeTolerance = 0.01f;

// Where the sheet ends: its last row and column, and its right and bottom
// edges in points.
struct SheetEnd {
    long lastRow = 0;
    long lastColumn = 0;
    float right = 0;
    float bottom = 0;
};

// The sheet's right and bottom edges are the far edges of its last cell. For example, a last cell
// at left 1000 with width 50 gives right 1050.
SheetEnd EndOf(excel::Worksheet& sheet) {
    SheetEnd end;
    end.lastRow = sheet.MaxRows();
    end.lastColumn = sheet.MaxColumns();
    const Box corner = CellBox(sheet.Cells(end.lastRow, end.lastColumn));
    end.right = corner.left + corner.width;
    end.bottom = corner.top + corner.height;
    return end;
}

// pastRow picks the row wording and "higher up"; otherwise the message names the last column by
// its letters and says "further left". The address is the chosen range's top-left cell, and a
// failed message is ignored.
void TellNoRoom(const excel::Range& chosen, const SheetEnd& end, bool pastRow) {
    IgnoreErrors([&] {
        const std::string at = chosen.Cells(1, 1).AddressLocal(false, false);
        MsgBox("The Flowchart Key does not fit at cell " + at + ": it would reach beyond the worksheet's " +
                   (pastRow ? "last row (" + std::to_string(end.lastRow) + ")"
                            : "last column (" + excel::Range::ColumnLetters(end.lastColumn) + ")") +
                   ".\r\nNothing was drawn. Please choose a cell " + (pastRow ? "higher up." : "further left."),
               ui::vbOKOnly, "Flowchart Key Too Large");
    });
}

}  // namespace

// Starts with empty lists; the lists are not cleared anywhere else in this file.
CFlowchartKey::CFlowchartKey() {
    Trap({"CFlowchartKey", "Class_Initialize"}, [&] {
        m_SymbolTypes.clear();
        m_FlowLineKinds.clear();
        m_ModuleName = "CFlowchartKey";
    });
}

CFlowchartKey::~CFlowchartKey() { m_Worksheet.reset(); }

void CFlowchartKey::CreateFlowchartKey() {
    // 1. Without shapes there is nothing to key. A sheet whose shapes can't
    // be counted (not a worksheet) has none to offer either.
    long shapeCount = 0;
    // If the active sheet is not a worksheet the cast gives null, and shapeCount stays 0.
    IgnoreErrors([&] {
        m_Worksheet = std::dynamic_pointer_cast<excel::Worksheet>(App().ActiveSheet());
        shapeCount = VbRules::Obj(m_Worksheet).Shapes().Count();
    });
    if (shapeCount == 0) {
        // m_Worksheet is reset on every early return so no sheet is held after the command ends.
        IgnoreErrors([&] { MsgBox("There are no shapes on the current sheet.", ui::vbOKOnly, "No shapes found"); });
        m_Worksheet.reset();
        return;
    }

    // 2. An existing key goes only when the user agrees.
    if (ConfirmReplaceFlowchartKey()) {
        m_Worksheet.reset();
        return;
    }

    // 3. What the key lists comes from the sheet that was active at the start.
    CollectSheetSymbols();

    // 4. Where the key goes. The active cell is proposed when cells are
    // selected; with shapes selected there is no cell to offer.
    std::string proposed = "A1";
    // "A1" stays proposed when nothing is selected, or when SelectionShapeRange succeeds because
    // shapes are selected.
    IgnoreErrors([&] {
        excel::Application& app = App();
        if (app.Selection().IsNothing()) return;
        if (IgnoreErrors([&] { app.SelectionShapeRange(); })) return;
        proposed = app.ActiveCell().AddressLocal(true, true);
    });
    excel::Range chosen;
    IgnoreErrors([&] {
        ui::InputBoxes* inputs = platform::Current().inputBoxes;
        // Without an input box service, the raised error is swallowed and chosen stays empty,
        // which is handled like a cancel.
        if (inputs == nullptr) throw VbError(vberr::kObjectRequired, "Object required");
        chosen = inputs->RangeInputBox("Select the cell to place the Flowchart Symbol Key",
                                       "Quillfen - Symbol Key Placement", proposed);
    });
    // A cancelled prompt ends the command with nothing drawn.
    if (!chosen) {
        m_Worksheet.reset();
        return;
    }

    // 5. The key is drawn on the chosen cell's sheet.
    IgnoreErrors([&] { chosen.Select(); });
    long anchorRow = 0;
    long anchorColumn = 0;
    IgnoreErrors([&] {
        // From here on m_Worksheet is the chosen cell's sheet, while the lists came from the sheet
        // that was active at the start.
        m_Worksheet = chosen.Sheet();
        anchorRow = chosen.Row();
        anchorColumn = chosen.Column();
    });

    // The key is drawn where asked or not at all: its entry cells must be
    // on the sheet and its labels start on it (checked now), and the whole
    // key, its labels sized, must end on it (checked before the frame).
    const std::size_t entryCount = m_SymbolTypes.size() + m_FlowLineKinds.size();
    SheetEnd sheetEnd;
    // If the sheet cannot be measured, both room checks are skipped.
    const bool measured = IgnoreErrors([&] { sheetEnd = EndOf(VbRules::Obj(m_Worksheet)); });
    if (measured && entryCount > 0) {
        // Entries take two rows each from anchorRow+2, so the last entry sits in anchorRow + 2n.
        // With a last row of 100 and 3 entries, an anchor of 95 reaches row 101 and is refused,
        // while 94 fits.
        bool pastRow = anchorRow + 2 * static_cast<long>(entryCount) > sheetEnd.lastRow;
        bool pastColumn = false;
        IgnoreErrors([&] {
            const Box anchor = CellBox(VbRules::Obj(m_Worksheet).Cells(anchorRow, anchorColumn));
            // Labels start kLabelGap right of the anchor column, so a label that would start at or
            // past the sheet's right edge is refused.
            pastColumn = anchor.left + anchor.width + kLabelGap >= sheetEnd.right;
        });
        if (pastRow || pastColumn) {
            TellNoRoom(chosen, sheetEnd, pastRow);
            m_Worksheet.reset();
            return;
        }
    }

    // 6. One place per sample and label, and one for the frame.
    std::vector<std::string> names(2 * m_SymbolTypes.size() + 2 * m_FlowLineKinds.size() + 1);
    std::size_t next = 0;
    CConfig config;
    // If loading fails, config keeps whatever it was constructed with.
    IgnoreErrors([&] { config.LoadConfigData(); });
    CSymbolData symbolData;
    IgnoreErrors([&] {
        CIniSymbolDataAccess access;
        access.SetSymbolData(symbolData, true);
    });

    // The first entry sits two rows below the anchor cell, where the frame and its top-aligned
    // title begin.
    long entryRow = anchorRow + 2;
    // These track only the labels' far edges, which later size the frame and drive the second room
    // check.
    float rightEdge = 0;
    float bottomEdge = 0;

    // A label beside its sample: sized to its text, see-through, no outline.
    auto addLabel = [&](const Box& cell, const std::string& text) {
        std::shared_ptr<excel::Shape> label;
        // The box starts the size of the cell and is placed kLabelGap right of it; autosizing then
        // fits it to the text.
        IgnoreErrors([&] {
            label = VbRules::Obj(m_Worksheet)
                        .Shapes()
                        .AddTextbox(excel::msoTextOrientationHorizontal, cell.left + cell.width + kLabelGap, cell.top,
                                    cell.width, cell.height);
        });
        // The caller still advances next, so a missing label leaves its slot empty.
        if (!label) return;
        IgnoreErrors([&] { names[next] = label->Name(); });
        IgnoreErrors([&] { label->TextFrame().Characters()->SetText(text); });
        // From version 12 the label grows to one line through TextFrame2; older versions use
        // TextFrame's autosize.
        if (MGlobalVariables::ExcelVersion >= 12) SetKeyLabelAutoSize(*label);
        else IgnoreErrors([&] { label->TextFrame().SetAutoSize(true); });
        IgnoreErrors([&] { label->Fill().SetTransparency(1.0f); });
        IgnoreErrors([&] { label->Line().SetVisible(excel::msoFalse); });
        // Edges are read after autosizing, so they reflect the label's final size.
        IgnoreErrors([&] { rightEdge = std::max(rightEdge, label->Left() + label->Width()); });
        IgnoreErrors([&] { bottomEdge = std::max(bottomEdge, label->Top() + label->Height()); });
    };
    // If the cell cannot be read, this returns an all-zero Box.
    auto entryCell = [&] {
        Box cell;
        IgnoreErrors([&] { cell = CellBox(VbRules::Obj(m_Worksheet).Cells(entryRow, anchorColumn)); });
        return cell;
    };

    // 7. The symbol entries.
    {
        CShapeFormatter formatter;
        // Symbols are drawn in the order they were first seen on the sheet.
        for (const std::int16_t symbolId : m_SymbolTypes) {
            const Box cell = entryCell();
            std::shared_ptr<excel::Shape> sample;
            IgnoreErrors([&] {
                excel::Shapes& shapes = VbRules::Obj(m_Worksheet).Shapes();
                // A Terminator is flat: half the cell's height, in its lower half.
                if (symbolId == SymbolIds::kTerminator)
                    sample = shapes.AddShape(symbolId, cell.left + kSampleIndent, cell.top + cell.height / 2,
                                             cell.width, cell.height / 2);
                else
                    sample = shapes.AddShape(symbolId, cell.left + kSampleIndent, cell.top, cell.width, cell.height);
            });
            if (sample) {
                IgnoreErrors([&] { names[next] = sample->Name(); });
                // Each sample gets the style recorded for its symbol type in symbolData.
                IgnoreErrors([&] { formatter.SetAllFormatSettings(sample, config, symbolData.GetStyle(symbolId)); });
                // Heavy outlines of some styles would dwarf the small samples.
                IgnoreErrors([&] {
                    if (sample->Line().Weight() > 1) sample->Line().SetWeight(1);
                });
            }
            // next advances even when no sample was made, keeping each entry on its own pair of
            // slots.
            ++next;
            std::string displayName;
            IgnoreErrors([&] { displayName = symbolData.GetDisplayName(symbolId); });
            addLabel(cell, displayName);
            ++next;
            entryRow += 2;
        }
    }

    // 8. The flow-line entries.
    {
        CFlowLineFormatter formatter;
        for (const std::string& kind : m_FlowLineKinds) {
            const Box cell = entryCell();
            std::shared_ptr<excel::Shape> line;
            IgnoreErrors([&] {
                // The connector call takes begin and end points in every
                // version; a host that reads the last pair as extents is the
                // platform layer's to translate, so the sample looks the same
                // whatever the version.
                line = VbRules::Obj(m_Worksheet)
                           .Shapes()
                           .AddConnector(excel::msoConnectorStraight, cell.left + kSampleIndent, cell.top,
                                         cell.left + kSampleIndent + cell.width, cell.top + cell.height);
            });
            if (line) {
                IgnoreErrors([&] { names[next] = line->Name(); });
                IgnoreErrors([&] { formatter.SetFlowLineFormat(line, config, true); });
                // The dash is applied after the flow-line format, so it overrides whatever dash
                // the format set.
                if (kind == kDashed) IgnoreErrors([&] { line->Line().SetDashStyle(excel::msoLineDash); });
            }
            ++next;
            addLabel(cell, kind == kDashed ? "Alternate Path" : "Flow Line");
            ++next;
            entryRow += 2;
        }
    }

    // A label longer than the room left beside it, or one that reaches past
    // the last row: the pieces go again and the user is told.
    const bool pastRight = rightEdge + kFrameMargin > sheetEnd.right + kEdgeTolerance;
    const bool pastBottom = bottomEdge + kFrameMargin > sheetEnd.bottom + kEdgeTolerance;
    if (measured && entryCount > 0 && (pastRight || pastBottom)) {
        // Every piece that was made is deleted by name, and empty slots are skipped.
        for (const std::string& name : names)
            if (!name.empty()) IgnoreErrors([&] { m_Worksheet->Shapes().Item(name)->Delete(); });
        // When only the right edge is exceeded, the message uses the column wording.
        TellNoRoom(chosen, sheetEnd, pastBottom);
        m_Worksheet.reset();
        return;
    }

    // 9. The frame behind everything, and the group the key is known by.
    if (!m_SymbolTypes.empty() || !m_FlowLineKinds.empty()) {
        std::shared_ptr<excel::Shape> frame;
        IgnoreErrors([&] {
            const Box anchor = CellBox(VbRules::Obj(m_Worksheet).Cells(anchorRow, anchorColumn));
            // The frame spans from the anchor cell's top-left to the furthest label edge plus the
            // margin. With the anchor at left 100 and rightEdge 300, its width is 212.
            frame = m_Worksheet->Shapes().AddShape(SymbolIds::kProcess, anchor.left, anchor.top,
                                                   rightEdge - anchor.left + kFrameMargin,
                                                   bottomEdge - anchor.top + kFrameMargin);
        });
        if (frame) {
            IgnoreErrors([&] { frame->TextFrame().Characters()->SetText(kKeyName); });
            IgnoreErrors([&] { frame->TextFrame().SetHorizontalAlignment(excel::xlHAlignCenter); });
            IgnoreErrors([&] { frame->TextFrame().SetVerticalAlignment(excel::xlVAlignTop); });
            IgnoreErrors([&] { frame->TextFrame().Characters()->Font().SetColor(kBlack); });
            IgnoreErrors([&] { frame->TextFrame().Characters()->Font().SetBold(false); });
            IgnoreErrors([&] { frame->Fill().ForeColor().SetRGB(kWhite); });
            // Sent to the back so the samples and labels stay visible over its white fill.
            IgnoreErrors([&] { frame->ZOrder(excel::msoSendToBack); });
            IgnoreErrors([&] { names[next] = frame->Name(); });
        }
        // Only what was made is grouped: an empty place would fail the whole
        // group and leave the key in loose pieces that no later run finds.
        std::vector<std::string> made;
        std::copy_if(names.begin(), names.end(), std::back_inserter(made),
                     [](const std::string& name) { return !name.empty(); });
        IgnoreErrors([&] {
            std::shared_ptr<excel::Shape> group = VbRules::Obj(m_Worksheet).Shapes().Range(made)->Group();
            // The group's name is what FindFlowchartKey and CollectSheetSymbols recognise as the
            // key.
            group->SetName(kKeyName);
        });
    }

    // 10.
    m_Worksheet.reset();
}

// Only top-level shapes are searched, and the first whose name equals kKeyName is kept in
// m_ExistingKey. The result is kKeyName, or "" when none matches; a shape that cannot be read is
// passed over with an empty name.
std::string CFlowchartKey::FindFlowchartKey() {
    std::string found;
    m_ExistingKey.reset();
    IgnoreErrors([&] {
        excel::Shapes& shapes = VbRules::Obj(m_Worksheet).Shapes();
        const long count = shapes.Count();
        for (long i = 1; i <= count; ++i) {
            std::shared_ptr<excel::Shape> shape;
            std::string name;
            IgnoreErrors([&] {
                shape = shapes.Item(i);
                name = shape->Name();
            });
            if (name == kKeyName) {
                m_ExistingKey = shape;
                found = kKeyName;
                // This leaves the lambda and so ends the search at the first match.
                return;
            }
        }
    });
    return found;
}

// Returns true only when a key exists and the user clicks Cancel. With no key it returns false
// without asking, and any other answer deletes the existing key.
bool CFlowchartKey::ConfirmReplaceFlowchartKey() {
    bool declined = false;
    if (FindFlowchartKey().empty()) return false;
    // If the message box fails, answer stays vbOK and the existing key is deleted.
    long answer = ui::vbOK;
    IgnoreErrors([&] {
        answer = MsgBox(std::string("A Flowchart Key already exists on this worksheet.") + kCrLf + kCrLf +
                            "Click OK to Delete the existing Flowchart Key" + kCrLf +
                            "Click Cancel to cancel this operation",
                        ui::vbOKCancel, "Flowchart Key Already Exists");
    });
    if (answer == ui::vbCancel) {
        declined = true;
    } else {
        IgnoreErrors([&] { VbRules::Obj(m_ExistingKey).Delete(); });
    }
    m_ExistingKey.reset();
    return declined;
}

// Lines become line kinds, as do connectors among AutoShapes and callouts. Other AutoShapes and
// callouts count when their type lies in 1..kLastSymbol, and groups other than the key are
// entered; any other type is ignored. Each shape is read in its own IgnoreErrors, so one failure
// does not stop the scan.
void CFlowchartKey::CollectSheetSymbols() {
    IgnoreErrors([&] {
        excel::Shapes& shapes = VbRules::Obj(m_Worksheet).Shapes();
        const long count = shapes.Count();
        for (long i = 1; i <= count; ++i) {
            IgnoreErrors([&] {
                std::shared_ptr<excel::Shape> shape = shapes.Item(i);
                switch (shape->Type()) {
                    case excel::msoLine:
                        AddLineKindOf(*shape);
                        break;
                    case excel::msoAutoShape:
                    case excel::msoCallout:
                        if (shape->Connector()) {
                            AddLineKindOf(*shape);
                        } else {
                            const long type = shape->AutoShapeType();
                            if (type >= 1 && type <= SymbolIds::kLastSymbol)
                                AddSymbolType(static_cast<std::int16_t>(type));
                        }
                        break;
                    case excel::msoGroup:
                        // The key's own samples are not listed, even if deleting it failed.
                        if (shape->Name() != kKeyName) CollectGroupSymbols(*shape);
                        break;
                    default:
                        break;
                }
            });
        }
    });
}

// Same tests as the top level, but a callout member is not counted and a nested group is not
// entered.
void CFlowchartKey::CollectGroupSymbols(excel::Shape& group) {
    IgnoreErrors([&] {
        excel::GroupShapes& members = group.GroupItems();
        const long count = members.Count();
        for (long i = 1; i <= count; ++i) {
            IgnoreErrors([&] {
                std::shared_ptr<excel::Shape> member = members.Item(i);
                const long type = member->Type();
                if (type == excel::msoLine) {
                    AddLineKindOf(*member);
                } else if (type == excel::msoAutoShape) {
                    if (member->Connector()) {
                        AddLineKindOf(*member);
                    } else {
                        const long autoShapeType = member->AutoShapeType();
                        if (autoShapeType >= 1 && autoShapeType <= SymbolIds::kLastSymbol)
                            AddSymbolType(static_cast<std::int16_t>(autoShapeType));
                    }
                }
            });
        }
    });
}

void CFlowchartKey::AddLineKindOf(excel::Shape& line) {
    // Any dash style other than solid counts as dashed.
    AddFlowLineKind(line.Line().DashStyle() == excel::msoLineSolid ? kSolid : kDashed);
}

void CFlowchartKey::AddSymbolType(std::int16_t SymbolId) {
    // A linear search keeps the list free of duplicates in first-seen order, which is the order
    // the entries are drawn in.
    if (std::find(m_SymbolTypes.begin(), m_SymbolTypes.end(), SymbolId) == m_SymbolTypes.end())
        m_SymbolTypes.push_back(SymbolId);
}

void CFlowchartKey::AddFlowLineKind(const std::string& kind) {
    if (std::find(m_FlowLineKinds.begin(), m_FlowLineKinds.end(), kind) == m_FlowLineKinds.end())
        m_FlowLineKinds.push_back(kind);
}

void CFlowchartKey::SetKeyLabelAutoSize(excel::Shape& shape) {
    // A guard of its own, so a call made on an older version does nothing.
    if (MGlobalVariables::ExcelVersion < 12) return;
    // Word wrap is turned off so that autosizing widens the label to its text on one line.
    IgnoreErrors([&] { shape.TextFrame2().SetWordWrap(excel::msoFalse); });
    IgnoreErrors([&] { shape.TextFrame2().SetAutoSize(excel::msoAutoSizeShapeToFitText); });
}

}  // namespace quillfen
