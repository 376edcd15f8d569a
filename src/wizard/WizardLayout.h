#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace quillfen {

// The wizard's placing rules, free of the sheet and the grid: the columns
// spread apart when the entries are read, the centring of later columns and
// the stacking row when the symbols are made, and the sides a flow line
// joins.
namespace WizardLayout {

// Where an entry's symbol goes: the top-left cell's column and row.
struct Target {
    std::int32_t column = 0;
    std::int32_t row = 0;
    friend bool operator==(const Target&, const Target&) = default;
};

// The distinct source columns in order of first appearance, each with the
// column it moves to.
class ColumnTable {
public:
    // A column already held is not added again; a new one moves to 0 until
    // the table is spread.
    void AddColumnToArray(std::int32_t column);
    // Every later column keeps at least `gap` columns from the one before
    // it, pushing all after it along; the first never moves. A table of one
    // column stays unspread.
    void SpreadColumnArray(std::int32_t gap);
    // The new column of a source column; the column itself when not held.
    std::int32_t GetNewTargetColumn(std::int32_t column) const;
    bool Empty() const { return m_Pairs.empty(); }
    void Clear() { m_Pairs.clear(); }

private:
    struct Pair {
        std::int32_t source;
        std::int32_t target;
    };
    std::vector<Pair> m_Pairs;
};

// Spreads the entries' columns by the widest symbol plus 4 and moves the
// chart so that it starts no higher than row 3 and no further left than
// column 3. Fewer than two entries stay where they are.
void SpreadTargets(std::vector<Target>& targets, std::int32_t maxWidth);

// Centres the first symbol of every column after the first in a slot as
// wide as the widest symbol: the entry and all after it move right by half
// the difference (halves to even). Entries of one column keep one column.
// Answers whether anything moved.
struct ReSpaceEntry {
    std::int16_t symbolId = 0;
    std::int32_t column = 0;
};
bool ReSpaceColumns(std::vector<ReSpaceEntry>& entries, std::int32_t maxWidth,
                    const std::function<std::int32_t(std::int16_t)>& widthOf);

// The row for a symbol stacked below the previous one: two free rows
// below it, three below a Decision or from version 12 on, and never above
// the entry's own row.
std::int32_t NextRow(std::int32_t previousTopRow, double previousHeight, double rowUnit, bool previousIsDecision,
                     std::int32_t excelVersion, std::int32_t row);

// A shape's box in points.
struct Box {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

// The angle from the first centre to the second in whole degrees, 0 to
// 359, counter-clockwise from the right with up positive.
std::int32_t AngleBetween(const Box& first, const Box& second);

// How a wizard flow line joins two symbols. `useDefault`: the default flow
// line (aligned neighbours with a free way); otherwise the sides of the
// source and the target.
struct LineSides {
    bool useDefault = false;
    std::int32_t sourceSide = 0;
    std::int32_t targetSide = 0;
    friend bool operator==(const LineSides&, const LineSides&) = default;
};
LineSides ChooseSides(bool aligned, bool adjacent, std::int32_t direction, std::int32_t angle);

}  // namespace WizardLayout

}  // namespace quillfen
