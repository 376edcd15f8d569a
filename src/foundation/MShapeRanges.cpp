/*
 * Counts the flowchart drawing objects on the active sheet, finds the block of non-empty cells on
 * a worksheet, and takes shape groups apart. The count runs under an entry-point trap that reports
 * a failure and returns 0. The cell search ignores every failure and returns what it has, which is
 * empty when it fails early. IsTemplateShapeName is the name filter the count applies.
 * TakeGroupsApart walks a Shapes collection in place while Ungroup changes it under the walk.
 */
#include "foundation/MShapeRanges.h"

#include "foundation/MGlobalVariables.h"
#include "foundation/Trap.h"
#include "platform/excel/Application.h"
#include "platform/excel/GroupShapes.h"
#include "platform/excel/Shape.h"
#include "platform/excel/ShapeConstants.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/Worksheet.h"
#include "runtime/VbError.h"
#include "runtime/VbRules.h"

namespace quillfen::MShapeRanges {

bool IsTemplateShapeName(const std::string& name) {
    // Asked of every shape on the sheet on every entry: no copies.
    std::string_view trimmed = name;
    while (!trimmed.empty() && trimmed.front() == ' ') trimmed.remove_prefix(1);
    // Only leading spaces are dropped, then the first 8 characters are compared in any case: "
    // template frame" and "Templates" match, while "Templ" is too short and "My TEMPLATE" does not
    // start with it.
    return trimmed.size() >= 8 && VbRules::TextEquals(trimmed.substr(0, 8), "TEMPLATE");
}

void TakeGroupsApart(excel::Shapes& shapes, const std::function<bool(excel::Shape&)>& take,
                     const std::function<void(const GroupTakenApart&)>& taken) {
    // The members of a group taken apart take its place, and the shapes
    // before it hold no group to take apart, so the scan goes on from that
    // place: one pass however deep groups nest.
    for (long i = 1, count = shapes.Count(); i <= count;) {
        // The pointer is held so the check after Ungroup can compare object identity at position
        // i.
        const std::shared_ptr<excel::Shape> shape = shapes.Item(i);
        excel::Shape& group = VbRules::Obj(shape);
        // A shape that is not a group, or a group `take` refuses, stays in place and the scan
        // steps past it.
        if (group.Type() != excel::msoGroup || (take && !take(group))) {
            ++i;
            continue;
        }
        // The first member's name is read before Ungroup, while the group still stands.
        GroupTakenApart t{VbRules::Obj(group.GroupItems().Item(1)).Name(), nullptr};
        t.members = group.Ungroup();
        // Count is read again because a group of n members grows the collection by n - 1. i does
        // not advance, so the first member, now at i, is examined next: ungrouping Outer (Inner,
        // C) puts Inner at i, and it is asked next.
        count = shapes.Count();
        // The same object still at i means the host left the group whole; going on would loop
        // forever.
        if (i <= count && shapes.Item(i).get() == shape.get())
            throw VbError(vberr::kApplicationDefined, "Ungroup did not take the group \"" + group.Name() + "\" apart");
        taken(t);
    }
}

std::int32_t GetNonTemplateShapeCount(std::int32_t stopAt) {
    return Trap<std::int32_t>({"MShapeRanges", "GetNonTemplateShapeCount", kEntryPoint}, 0, [&]() -> std::int32_t {
        if (!MGlobalVariables::ExcelApp) throw VbError(vberr::kObjectNotSet, "Object variable or With block variable not set");
        excel::Application& app = *MGlobalVariables::ExcelApp;
        const auto sheet = app.ActiveSheet();
        // A chart sheet or no active sheet gives 0 without a report.
        if (!sheet || sheet->Kind() != excel::SheetKind::Worksheet) return 0;
        excel::Shapes& shapes = static_cast<excel::Worksheet&>(*sheet).Shapes();
        const long total = shapes.Count();
        if (total == 0) return 0;
        std::int32_t count = 0;
        // Top-level shapes only: a group counts once.
        for (long i = 1; i <= total && count < stopAt; ++i) {
            const auto shape = shapes.Item(i);
            const long type = shape->Type();
            // A group counts as one object and its members are never visited; connectors report as
            // AutoShapes, so flow lines count.
            const bool counted = type == excel::msoAutoShape || type == excel::msoGroup || type == excel::msoLine ||
                                 type == excel::msoTextBox;
            // The stopAt test in the loop header ends the walk as soon as the count reaches it,
            // before later shapes are read.
            if (counted && !IsTemplateShapeName(shape->Name())) ++count;
        }
        return count;
    });
}

std::string GetUsedCellsAddress(excel::Worksheet& wks) {
    // Stays empty if any step inside throws.
    std::string address;
    IgnoreErrors([&] {
        excel::Application& app = wks.Application();
        // An empty sheet has nothing to find, so it returns before Find is used.
        if (app.CountA(wks.Cells()) == 0) return;
        const excel::Range used = wks.UsedRange();
        const excel::Range first = used.Cells(1, 1);
        // The search options are always given, so the user's last Find in
        // the host does not change the answer.
        const excel::FindOptions byRows{excel::xlFormulas, excel::xlPart, excel::xlByRows, excel::xlPrevious, false};
        const excel::FindOptions byColumns{excel::xlFormulas, excel::xlPart, excel::xlByColumns, excel::xlPrevious, false};
        // Searching "*" backwards from the first cell of UsedRange wraps to the last cell holding
        // something: by rows for the last row, by columns for the last column. Formatting alone
        // does not match.
        const long lastRow = used.Find("*", first, byRows).Row();
        const long lastColumn = used.Find("*", first, byColumns).Column();
        long firstRow = lastRow;
        // The first row and column are found by scanning from 1, because formatting can widen
        // UsedRange. With a coloured A1 and values in B3 and F20, the scans give row 3 and column
        // 2.
        for (long r = 1; r <= lastRow; ++r) {
            if (app.CountA(wks.Rows(r)) > 0) {
                firstRow = r;
                break;
            }
        }
        long firstColumn = lastColumn;
        for (long c = 1; c <= lastColumn; ++c) {
            if (app.CountA(wks.Columns(c)) > 0) {
                firstColumn = c;
                break;
            }
        }
        // Relative address of the block: "B3:F20", or "B3" when first and last are the same cell.
        address = wks.Range(wks.Cells(firstRow, firstColumn), wks.Cells(lastRow, lastColumn)).AddressLocal(false, false);
    });
    return address;
}

}  // namespace quillfen::MShapeRanges
