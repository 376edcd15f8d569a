/*
 * Layout arithmetic for the wizard on plain numbers and boxes, with no sheet objects.
 * SpreadTargets builds a ColumnTable from the entries' columns in reading order, spreads it, maps
 * every entry through it and shifts the whole chart toward row and column 3. The other functions
 * are separate steps used while the symbols and flow lines are drawn.
 */
#include "wizard/WizardLayout.h"

#include <algorithm>
#include <cmath>

#include "runtime/VbRules.h"

namespace quillfen::WizardLayout {

namespace {
constexpr std::int32_t kFirstColumn = 3;
constexpr std::int32_t kFirstRow = 3;
constexpr std::int32_t kSideTop = 0;
constexpr std::int32_t kSideRight = 1;
constexpr std::int32_t kSideLeft = 3;
constexpr std::int32_t kDirUp = 0;
constexpr std::int32_t kDirDown = 2;
}  // namespace

void ColumnTable::AddColumnToArray(std::int32_t column) {
    for (const Pair& p : m_Pairs)
        if (p.source == column) return;
    // Until SpreadColumnArray runs, a held column answers 0 from GetNewTargetColumn.
    m_Pairs.push_back({column, 0});
}

void ColumnTable::SpreadColumnArray(std::int32_t gap) {
    if (m_Pairs.size() < 2) return;
    // Targets restart from their sources, so spreading twice gives the same result rather than
    // adding to earlier shifts.
    for (Pair& p : m_Pairs) p.target = p.source;
    for (std::size_t k = 1; k < m_Pairs.size(); ++k) {
        // d is how far the pair falls short of the gap; pushing all later columns by d keeps their
        // own spacing. Example with gap 14 and sources 5, 8, 30: 8 moves by 11 to 19, 30 moves to
        // 41, and 41 − 19 = 22 needs nothing more.
        const std::int32_t d = gap - (m_Pairs[k].target - m_Pairs[k - 1].target);
        if (d <= 0) continue;
        for (std::size_t j = k; j < m_Pairs.size(); ++j) m_Pairs[j].target += d;
    }
}

std::int32_t ColumnTable::GetNewTargetColumn(std::int32_t column) const {
    for (const Pair& p : m_Pairs)
        if (p.source == column) return p.target;
    return column;
}

void SpreadTargets(std::vector<Target>& targets, std::int32_t maxWidth) {
    if (targets.size() < 2) return;
    ColumnTable table;
    for (const Target& t : targets) table.AddColumnToArray(t.column);
    table.SpreadColumnArray(maxWidth + 4);
    std::int32_t minColumn = 0, minRow = 0;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        // When every entry shares one column the table is never spread and maps that column to 0,
        // so the shift below puts the chart in column 3: (5,2) and (5,6) become (3,3) and (3,7).
        targets[i].column = table.GetNewTargetColumn(targets[i].column);
        if (i == 0 || targets[i].column < minColumn) minColumn = targets[i].column;
        if (i == 0 || targets[i].row < minRow) minRow = targets[i].row;
    }
    const std::int32_t columnShift = minColumn < kFirstColumn ? kFirstColumn - minColumn : 0;
    const std::int32_t rowShift = minRow < kFirstRow ? kFirstRow - minRow : 0;
    for (Target& t : targets) {
        t.column += columnShift;
        t.row += rowShift;
    }
}

bool ReSpaceColumns(std::vector<ReSpaceEntry>& entries, std::int32_t maxWidth,
                    const std::function<std::int32_t(std::int16_t)>& widthOf) {
    bool moved = false;
    for (std::size_t i = 1; i < entries.size(); ++i) {
        if (entries[i].column == entries[i - 1].column) continue;
        const std::int32_t width = widthOf(entries[i].symbolId);
        if (width >= maxWidth) continue;
        // Example: maxWidth 10 and width 5 give Round(2.5) = 2. Entry i and all after it move by
        // the same amount, so later comparisons stay as they were and the shifts add up column by
        // column.
        const std::int32_t shift = static_cast<std::int32_t>(VbRules::Round((maxWidth - width) / 2.0));
        if (shift < 1) continue;
        for (std::size_t j = i; j < entries.size(); ++j) entries[j].column += shift;
        moved = true;
    }
    return moved;
}

std::int32_t NextRow(std::int32_t previousTopRow, double previousHeight, double rowUnit, bool previousIsDecision,
                     std::int32_t excelVersion, std::int32_t row) {
    // Example: top row 3 and a height of 2 rows give 3 + 2 + 2 = 7.
    std::int32_t next = previousTopRow + static_cast<std::int32_t>(VbRules::Round(previousHeight / rowUnit)) + 2;
    if (previousIsDecision || excelVersion >= 12) ++next;
    return std::max(next, row);
}

std::int32_t AngleBetween(const Box& first, const Box& second) {
    // The single-precision pi of the original drawing code; whole degrees
    // hide the difference except at exact halves.
    const double pi = static_cast<double>(3.14159f);
    const double dy = (first.top + first.height / 2) - (second.top + second.height / 2);
    const double dx = (second.left + second.width / 2) - (first.left + first.width / 2);
    // Centres less than 0.0001 apart horizontally take 90 degrees instead of dividing by dx, so
    // equal centres answer 90.
    double angle = std::fabs(dx) < 0.0001 ? pi / 2 : std::fabs(std::atan(dy / dx));
    if (dx < 0) angle = pi - angle;
    // atan gives 0 to 90; a second centre to the left reflects that, one below negates it, and the
    // 360 below folds it back. Example: dx −10, dy −10 gives 45, then 135, then −135, then 225.
    if (dy < 0) angle = -angle;
    auto degrees = static_cast<std::int32_t>(VbRules::Round(angle * 180 / pi));
    if (degrees < 0) degrees += 360;
    return degrees;
}

LineSides ChooseSides(bool aligned, bool adjacent, std::int32_t direction, std::int32_t angle) {
    if (aligned && adjacent) return {true, 0, 0};
    if (aligned) {
        if (direction == kDirUp || direction == kDirDown) return {false, kSideRight, kSideRight};
        return {false, kSideTop, kSideTop};
    }
    // Only angles strictly between 90 and 270 take the line out of the source's left side and into
    // the target's right.
    if (angle > 90 && angle < 270) return {false, kSideLeft, kSideRight};
    return {false, kSideRight, kSideLeft};
}

}  // namespace quillfen::WizardLayout
