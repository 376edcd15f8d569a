#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/RuleTable.h"
#include "platform/excel/EventConnection.h"
#include "platform/excel/Range.h"

namespace quillfen {
namespace excel {
class Shape;
class Worksheet;
}  // namespace excel
class CConfig;
class CShapeFormatter;
class CSymbolData;
class CTextParser;

// One interactive flowcharting run: watches the sheet that is active when it
// is made, turns each entry typed or pasted into it into a symbol joined to
// the one before, and ends with an optional End terminator. The command
// layer makes it, starts or restarts it at once, stops it and lets it go; a
// run lasts as long as the object.
class CInteractiveFlowcharter {
public:
    CInteractiveFlowcharter();
    ~CInteractiveFlowcharter();
    CInteractiveFlowcharter(const CInteractiveFlowcharter&) = delete;
    CInteractiveFlowcharter& operator=(const CInteractiveFlowcharter&) = delete;

    // The run's last symbol when the watched sheet still has it, else "".
    std::string LastShapeName();
    // A run on a sheet that already holds symbols: nothing is added.
    void RestartFlowcharting(std::shared_ptr<CConfig> oConfig);
    // Selects the start cell and adds the Start terminator when configured.
    // False for a start cell that is not an address of the watched sheet, or
    // after a failure.
    bool StartFlowcharting(std::shared_ptr<CConfig> oConfig);
    // Ends the run: the End terminator (unless skipped, not wanted or already
    // there), the flow lines behind the symbols, the guide shading removed.
    void StopFlowcharting(bool SkipTerminator);

private:
    void Class_Initialize();
    void Class_Terminate();
    void m_ws_Change(const excel::Range& Target);
    // One cell of a change; first: the top cell of its column; followed:
    // cells of the change lie below it in its column; alone: the change is
    // this one cell. A blank cell is no entry and is left alone. An entry
    // that cannot get a cell of its own, the sheet having ended, stays in
    // its cell and is added to kept.
    void ProcessCell(const excel::Range& cell, bool first, bool followed, bool alone,
                     std::vector<std::string>& kept);
    // Whether the cell lies under the run's current symbol.
    bool UnderCurrentShape(long row, long column);
    // The symbol already on the sheet that a new symbol lies over, if any;
    // of a group, the member symbol under the new one, else its first.
    std::shared_ptr<excel::Shape> CoveredSymbol(excel::Shape& shape);
    // The names of the sheet's top-level shapes.
    std::set<std::string> TopLevelNames();
    // What a new Decision's labels brought to the sheet: the group that took
    // them in with it, or the labels themselves, the shapes not named before.
    std::vector<std::shared_ptr<excel::Shape>> LabelsDrawn(bool grouped, const std::set<std::string>& before);
    // Takes the new Decision away again, with its flow lines and what its
    // labels brought.
    void TakeAwayDecision(std::vector<std::shared_ptr<excel::Shape>> drawn);
    // After a label pasted at the entry cell: the entry cell past it.
    void StepPastLabel();
    // Whether the sheet ends before that cell for the next entry after the
    // shape (what: "symbol", "label"); the run then keeps no entry cell.
    bool NoRoomAt(long row, long column, excel::Shape& after, const char* what);
    void MoveEntryCell(long row, long column, excel::Shape& after, const char* what);
    // The "Invalid Entry" warning that the sheet has no room for the next
    // entry, naming the entries kept in their cells.
    void TellNoRoom(const std::vector<std::string>& kept);
    // After "BR": the run goes on below the shape the branch dialog named,
    // or below its own previous symbol when the dialog named none.
    void TakeOverBranch(std::string name);
    bool AddStopTerminator();
    // The start cell cannot start a run: C3 is selected and the user told why.
    void RefuseStartCell(const std::string& why);
    void AddFlowLineConnector(bool ShowPrompt);
    std::string GetLastShapeName();
    void SelectNextCell(std::int32_t Direction);
    void UpdateGuides();
    // Sizes a terminator to its text at the symbol list's width, keeping its
    // corner where it was put.
    void FitTerminator();

    std::shared_ptr<excel::Worksheet> m_ws;
    excel::EventConnection m_wsChange;
    std::shared_ptr<CConfig> m_Config;
    std::unique_ptr<CSymbolData> m_Symbols;
    std::unique_ptr<CShapeFormatter> m_ShapeFormatter;
    std::shared_ptr<excel::Shape> m_CurrentShape;
    excel::Range m_EntryCell;
    RuleTable m_Keywords;
    RuleTable m_Prefixes;
    std::unique_ptr<CTextParser> m_TextParser;
    std::int32_t m_ShapeType = 0;
    std::int32_t m_CurrentRow = 0;
    std::int32_t m_CurrentColumn = 0;
    std::string m_Text;
    std::string m_CellAddress;
    std::string m_LastShapeName;
    std::int32_t m_LastRow = 0;
    std::int32_t m_LastColumn = 0;
    std::int32_t m_LastDirection = 2;
    // The direction the entry cell was chosen in from the symbol before it.
    std::int32_t m_EntryDirection = 2;
    // An entry of the column being handled stayed in its cell: the values
    // pasted below it have no place in the chain either.
    bool m_ColumnKept = false;
    // Why the run has no entry cell, the sheet having ended after its
    // current symbol; empty while it has one.
    std::string m_NoRoom;
    // The first such reason in the change being handled, for the user.
    std::string m_NoRoomToTell;
    std::int32_t m_MaxWidth = 0;
};

}  // namespace quillfen
