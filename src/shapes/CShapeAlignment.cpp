#include "shapes/CShapeAlignment.h"

#include <cmath>
#include <cstdlib>
#include <type_traits>

#include "foundation/Trap.h"
#include "platform/excel/GroupShapes.h"
#include "platform/excel/Shape.h"
#include "platform/excel/ShapeConstants.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/Worksheet.h"
#include "runtime/VbRules.h"

namespace quillfen {

namespace {

// Hundredths of a point, rounded half to even like the host's conversion.
std::int32_t Hundredths(float v) { return VbRules::CLng(static_cast<double>(v * 100.0f)); }

struct Box {
    float left, top, width, height;
    float right() const { return left + width; }
    float bottom() const { return top + height; }
    float cx() const { return left + width / 2.0f; }
    float cy() const { return top + height / 2.0f; }
};

Box BoxOf(const std::shared_ptr<excel::Shape>& shape) {
    excel::Shape& s = VbRules::Obj(shape);
    return {s.Left(), s.Top(), s.Width(), s.Height()};
}

bool Within(float lo, float v, float hi) { return lo <= v && v <= hi; }
bool StrictlyWithin(float lo, float v, float hi) { return lo < v && v < hi; }

// The way between two symbols: a shape in it has its centre strictly
// between `from` and `to` along the way and spans `line` across it.
struct Way {
    float from, to, line;
};

// Whether a shape lies in the way, asking it only what decides it: where it
// starts along the way (a shape starting at or past the far centre cannot
// have its centre before it: sizes are never negative), its size along the
// way, then where it lies across it. A walk asks this of every shape on the
// sheet, and most answer at the first or second question.
template <bool Vertical>
bool InTheWay(const Way& way, excel::Shape& s) {
    const float start = Vertical ? s.Top() : s.Left();
    if (start >= way.to) return false;
    if (!StrictlyWithin(way.from, start + (Vertical ? s.Height() : s.Width()) / 2.0f, way.to)) return false;
    const float across = Vertical ? s.Left() : s.Top();
    return StrictlyWithin(across, way.line, across + (Vertical ? s.Width() : s.Height()));
}

// Whether a shape in the way stands there: lines and text boxes never do,
// nor the two symbols themselves (their names, read at the first shape in
// the way, compare exactly, letter case included), nor a group holding the
// previous symbol (a Decision grouped with its labels). Apart from the walk,
// which asks it of few shapes.
struct Symbols {
    const std::shared_ptr<excel::Shape>& last;
    const std::shared_ptr<excel::Shape>& next;
    std::string lastName, newName;
    bool namesRead = false;
};

[[gnu::noinline]] bool StandsInTheWay(excel::Shape& s, Symbols& symbols) {
    const long type = s.Type();
    if (type == excel::msoLine || type == excel::msoTextBox) return false;
    if (!symbols.namesRead) {
        symbols.lastName = symbols.last->Name();
        symbols.newName = symbols.next->Name();
        symbols.namesRead = true;
    }
    const std::string name = s.Name();
    if (name == symbols.lastName || name == symbols.newName) return false;
    if (type == excel::msoGroup) {
        excel::GroupShapes& items = s.GroupItems();
        const long n = items.Count();
        for (long k = 1; k <= n; ++k) {
            if (items.Item(k)->Name() == symbols.lastName) return false;
        }
    }
    return true;
}

}  // namespace

CShapeAlignment::CShapeAlignment() : m_ModuleName("CShapeAlignment") {}

ShapeDirection CShapeAlignment::DirectionBetween(float xLast, float yLast, float xNew, float yNew) {
    const std::int64_t xl = Hundredths(xLast), yl = Hundredths(yLast);
    const std::int64_t xn = Hundredths(xNew), yn = Hundredths(yNew);
    const std::int64_t dx = xn - xl, dy = yn - yl;
    if (std::llabs(dy) < std::llabs(dx)) return xn < xl ? kDirLeft : kDirRight;
    return yn < yl ? kDirUp : kDirDown;
}

ShapeDirection CShapeAlignment::GetFlowDirection(const std::shared_ptr<excel::Shape>& shpLast,
                                                 const std::shared_ptr<excel::Shape>& shpNew) {
    return Trap({"MShapeConnections", "GetFlowDirection"}, kDirUp, [&] {
        const Box last = BoxOf(shpLast), next = BoxOf(shpNew);
        return DirectionBetween(last.cx(), last.cy(), next.cx(), next.cy());
    });
}

bool CShapeAlignment::IsAligned(const std::shared_ptr<excel::Shape>& shpLast,
                                const std::shared_ptr<excel::Shape>& shpNew, std::int32_t CurrentColumn,
                                std::int32_t LastColumn, std::int32_t CurrentRow, std::int32_t LastRow) {
    return Trap({m_ModuleName, "IsAligned"}, false, [&] {
        // The centres come first, so a missing shape answers False even when
        // the grid numbers agree.
        const Box last = BoxOf(shpLast), next = BoxOf(shpNew);
        if (CurrentColumn == LastColumn) return true;
        if (CurrentRow == LastRow) return true;
        if (Within(last.top, next.cy(), last.bottom())) return true;
        if (Within(last.left, next.cx(), last.right())) return true;
        if (Within(next.top, last.cy(), next.bottom())) return true;
        return Within(next.left, last.cx(), next.right());
    });
}

bool CShapeAlignment::IsAdjacent(excel::Worksheet& wks, const std::shared_ptr<excel::Shape>& shpLast,
                                 const std::shared_ptr<excel::Shape>& shpNew, std::int32_t FlowDirection) {
    bool result = true;
    Trap({m_ModuleName, "IsAdjacent"}, 0, [&] {
        const Box last = BoxOf(shpLast), next = BoxOf(shpNew);
        // No other direction has anything in the way.
        if (FlowDirection < kDirUp || FlowDirection > kDirLeft) return 0;
        const bool vertical = FlowDirection == kDirUp || FlowDirection == kDirDown;
        // Strictly between the two centres in the direction of travel: for up
        // and down the shape's vertical centre, for right and left its
        // horizontal one. (A direction against the centres leaves no room.)
        float from = 0, to = 0;
        switch (FlowDirection) {
            case kDirUp: from = next.cy(); to = last.cy(); break;
            case kDirDown: from = last.cy(); to = next.cy(); break;
            case kDirRight: from = last.cx(); to = next.cx(); break;
            default: from = next.cx(); to = last.cx(); break;
        }
        // Across the way, the shape must span the previous symbol's centre line.
        const Way way{from, to, vertical ? last.cx() : last.cy()};
        Symbols symbols{shpLast, shpNew, {}, {}};
        // The first shape in the way settles the answer: nothing after it
        // can make the way free.
        auto walk = [&](auto vertical) {
            wks.Shapes().ForEach([&](excel::Shape& s) {
                if (!InTheWay<decltype(vertical)::value>(way, s) || !StandsInTheWay(s, symbols)) return true;
                result = false;
                return false;
            });
        };
        if (vertical) {
            walk(std::true_type{});
        } else {
            walk(std::false_type{});
        }
        return 0;
    });
    return result;
}

bool CShapeAlignment::AlignShapes(excel::Worksheet& oWks, const std::shared_ptr<excel::Shape>& shpLast,
                                  const std::shared_ptr<excel::Shape>& shpNew, std::int32_t CurrentColumn,
                                  std::int32_t LastColumn, std::int32_t CurrentRow, std::int32_t LastRow) {
    bool result = false;
    Trap({m_ModuleName, "AlignShapes"}, 0, [&] {
        bool aligned = IsAligned(shpLast, shpNew, CurrentColumn, LastColumn, CurrentRow, LastRow);
        m_ShapeDirection = GetFlowDirection(shpLast, shpNew);
        if (aligned) aligned = IsAdjacent(oWks, shpLast, shpNew, m_ShapeDirection);
        if (!aligned) return 0;
        result = true;
        excel::Shape& last = VbRules::Obj(shpLast);
        excel::Shape& next = VbRules::Obj(shpNew);
        if (m_ShapeDirection == kDirRight || m_ShapeDirection == kDirLeft) {
            const float middle = last.Top() + last.Height() / 2.0f;
            next.SetTop(middle - next.Height() / 2.0f);
        } else {
            const float middle = last.Left() + last.Width() / 2.0f;
            next.SetLeft(middle - next.Width() / 2.0f);
        }
        return 0;
    });
    return result;
}

}  // namespace quillfen
