#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillfen {

// The user commands as the two command surfaces name them: a ribbon control
// carries "rxQuillfen" + the command's name as its id, a command-bar control
// the command's name as its Parameter. Both come down to one lower-case
// command word.
namespace CommandWords {

enum class Command {
    CheckForUpdates,
    HelpContents,
    AboutQuillfen,
    StartFlowcharting,
    FlowchartWizard,
    StopFlowcharting,
    QuillfenSettings,
    CreateGrid,
    CreateKey,
    SavePicture,
    InsertFlowLine,
    ExtractText,
    ToggleGridLines,
    ClearShading,
    ApplyStyles,
    StyleWizard,
    InsertBranch,
    ShapeSelectionTool,
    SymbolToolbars,
};

struct Row {
    const char* word;
    Command command;
    bool onRibbon;
    bool onCommandBar;
    // The command layer's method the word reaches.
    const char* method;
    // False while the method's own work is not in this build: the click is
    // only logged.
    bool available;
};

// In dispatch order.
const std::vector<Row>& Table();

// The row whose word is exactly `word` (letter case included) for the
// surface; null when none.
const Row* FindRibbon(std::string_view word);
const Row* FindCommandBar(std::string_view word);

// A ribbon control's command word: the id without as many characters as
// "rxQuillfen" has (they are not compared), lower-cased; "" for a shorter id.
std::string FromRibbonId(std::string_view controlId);

}  // namespace CommandWords
}  // namespace quillfen
