/*
 * Keeps one table of command words that both surfaces search in table order. A ribbon control id
 * becomes a word by dropping as many leading characters as the prefix has and lower-casing the
 * rest.
 */
#include "host/CommandWords.h"

#include "runtime/VbRules.h"

namespace quillfen::CommandWords {

namespace {
// Only its length is used; its letters are never compared.
constexpr std::string_view kRibbonPrefix = "rxQuillfen";
}

const std::vector<Row>& Table() {
    // A function-local static, built once on the first call. The row pointers that the Find
    // functions return therefore stay valid for the rest of the program. helpcontents is
    // ribbon-only and quillfenhelp is bar-only, both reaching HelpContents; symboltoolbars is
    // bar-only.
    static const std::vector<Row> table = {
        {"checkforupdates", Command::CheckForUpdates, true, true, "CheckForUpdates", true},
        {"helpcontents", Command::HelpContents, true, false, "ShowHelpContents", true},
        {"quillfenhelp", Command::HelpContents, false, true, "ShowHelpContents", true},
        {"aboutquillfen", Command::AboutQuillfen, true, true, "ShowAbout", true},
        {"startflowcharting", Command::StartFlowcharting, true, true, "StartInteractiveFlowcharting", true},
        {"flowchartwizard", Command::FlowchartWizard, true, true, "ShowFlowchartWizard", true},
        {"stopflowcharting", Command::StopFlowcharting, true, true, "StopInteractiveFlowcharting", true},
        {"quillfensettings", Command::QuillfenSettings, true, true, "ShowSettings", true},
        {"creategrid", Command::CreateGrid, true, true, "CreateWorksheetGrid", true},
        {"createkey", Command::CreateKey, true, true, "CreateFlowchartKey", true},
        {"savepicture", Command::SavePicture, true, true, "SaveFlowchartAsPicture", true},
        {"insertflowline", Command::InsertFlowLine, true, true, "InsertFlowLine", true},
        {"extracttext", Command::ExtractText, true, true, "ExtractText", true},
        {"togglegridlines", Command::ToggleGridLines, true, true, "ToggleGridLines", true},
        {"clearshading", Command::ClearShading, true, true, "ClearShading", true},
        {"applystyles", Command::ApplyStyles, true, true, "ApplyStyles", true},
        {"stylewizard", Command::StyleWizard, true, true, "ShowStyleWizard", true},
        {"insertbranch", Command::InsertBranch, true, true, "InsertBranch", true},
        {"shapeselectiontool", Command::ShapeSelectionTool, true, true, "ShowShapeSelectionForm", true},
        {"symboltoolbars", Command::SymbolToolbars, false, true, "ToggleFlowchartShapesToolbar", true},
    };
    return table;
}

const Row* FindRibbon(std::string_view word) {
    // A linear scan that returns the first row matching exactly, letter case included. Ribbon ids
    // only match because FromRibbonId lower-cases first.
    for (const Row& row : Table())
        if (row.onRibbon && word == row.word) return &row;
    return nullptr;
}

const Row* FindCommandBar(std::string_view word) {
    // The same scan as FindRibbon, filtered by onCommandBar instead, so a word can reach a command
    // on one surface and nothing on the other.
    for (const Row& row : Table())
        if (row.onCommandBar && word == row.word) return &row;
    return nullptr;
}

std::string FromRibbonId(std::string_view controlId) {
    // An id of the prefix's length or shorter has no word left and gives "". For example,
    // "rxQuillfen" (10 characters) gives "". "rxQuillfenCREATEGRID" (20) keeps "CREATEGRID" and
    // gives "creategrid".
    if (controlId.size() <= kRibbonPrefix.size()) return "";
    return VbRules::LCase(controlId.substr(kRibbonPrefix.size()));
}

}  // namespace quillfen::CommandWords
