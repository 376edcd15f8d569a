/*
 * Turns the text of a scenario into a list of Actions, one for each line that is neither blank nor
 * starts with #. A line's first word picks its form, and ParseLine checks the rest of the line and
 * fills the Action's words, texts and rows. Shared helpers read quoted texts (Text, Split), A1
 * cell references (ReadCell, ReferenceProblem) and dialog steps, which are checked against the
 * add-in's own controls. Parse gathers every line's errors and throws them together, so one bad
 * line does not hide the next. Error messages show what was written through Shown, which caps its
 * length and writes control characters out.
 */
#include "Scenario.h"

#include <algorithm>
#include <map>
#include <set>

#include "AddInDialogs.h"
#include "ConfigSetting.h"
#include "Suggest.h"
#include "host/CommandWords.h"
#include "runtime/ByteOrderMarks.h"
#include "standin/ScriptFailure.h"
#include "standin/ui/UserDriver.h"

namespace quillfen::app {

namespace {

// Only space and tab count as blanks. A CR at a line's end is removed by Trim instead.
bool Blank(char c) { return c == ' ' || c == '\t'; }

// A plain decimal number, maybe signed, as the mouse steps take them.
bool IsNumber(const std::string& w) {
    // A single leading sign is skipped. For example "-3.5" passes, "1.2.3" fails at its second
    // dot, and "." or "+" fail because they have no digit.
    size_t i = (!w.empty() && (w[0] == '-' || w[0] == '+')) ? 1 : 0;
    bool digits = false, dot = false;
    for (; i < w.size(); ++i) {
        if (w[i] >= '0' && w[i] <= '9') digits = true;
        else if (w[i] == '.' && !dot) dot = true;
        else return false;
    }
    // The 20-character cap counts the sign and the dot, so stod later sees at most 20 characters.
    return digits && w.size() <= 20;
}

// Where the host's sheets end, and the largest numbers a step or line takes.
constexpr long kLastRow = 1048576;
constexpr long kLastColumn = 16384;
constexpr long kLargestControlIndex = 32767;
// The largest 32-bit signed value. The error messages below write these bounds out as literals, so
// a change here must be made there too.
constexpr long long kLargestRow = 2147483647;
constexpr int kLargestFontSize = 1638;

// A whole number written as digits, maybe signed, within [lo, hi].
bool WholeNumber(const std::string& w, long long lo, long long hi) {
    // An empty word, or a lone sign, leaves start equal to the size, so it is refused.
    const size_t start = (!w.empty() && (w[0] == '-' || w[0] == '+')) ? 1 : 0;
    if (start == w.size() || w.find_first_not_of("0123456789", start) != std::string::npos) return false;
    // Leading zeros are skipped before the 18-digit cap, so "0000000000000000000001" is still read
    // as 1. At 18 digits or fewer, stoll cannot overflow a long long.
    const size_t first = std::min(w.find_first_not_of('0', start), w.size());
    // More digits than any bound has is outside every range.
    if (w.size() - first > 18) return false;
    // A word of only zeros, signed or not, is 0. Otherwise "-007" has first = 3, and stoll("7") *
    // -1 gives -7.
    const long long v = first == w.size() ? 0 : std::stoll(w.substr(first)) * (w[0] == '-' ? -1 : 1);
    return v >= lo && v <= hi;
}

// Blanks are removed from both ends. CRs are removed only from the end.
std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && Blank(s[b])) ++b;
    while (e > b && (Blank(s[e - 1]) || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

// Text with each control character (a NUL, an escape, ...) written out as
// \xNN: what a message shows is all there was, and nothing in it moves the
// terminal's cursor.
std::string Visible(const std::string& s, bool lineBreaks = false) {
    // Bytes from 0x80 up pass through unchanged, so UTF-8 text keeps its characters. Only bytes
    // below 0x20 and DEL (0x7F) are escaped, apart from tab and, when asked, CR and LF.
    std::string out;
    out.reserve(s.size());
    for (const char c : s) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 0x20 && byte != 0x7F) || c == '\t' || (lineBreaks && (c == '\r' || c == '\n'))) {
            out += c;
            continue;
        }
        // Each escaped byte becomes a high and a low hex digit. For example ESC, 0x1B, is written
        // as \x1B.
        static const char kHex[] = "0123456789ABCDEF";
        out += "\\x";
        out += kHex[byte >> 4];
        out += kHex[byte & 0xF];
    }
    return out;
}

// A written piece as an error message shows it: at most a screen line, cut
// on a character boundary, its control characters written out.
std::string Shown(const std::string& s) {
    constexpr size_t kMost = 60;
    if (s.size() <= kMost) return Visible(s);
    // The limit counts bytes. If byte 60 is a UTF-8 continuation byte (10xxxxxx), the cut moves
    // back to that character's lead byte, so the character is dropped whole. For example, a
    // two-byte character at bytes 59 and 60 makes the cut 59.
    size_t cut = kMost;
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
    return Visible(s.substr(0, cut)) + "...";
}


// The lines of a text; CR, LF and CR LF each end a line.
std::vector<std::string> Lines(const std::string& text) {
    // Empty lines in the middle are kept, so that Parse can number every line of the source.
    // "a\r\n\nb" gives "a", "", "b". A final break adds no empty line after it.
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.push_back(text.substr(start, i - start));
        // A CR followed by LF is one break: the LF is skipped so it does not end a second, empty
        // line.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// The first word of the text and the rest after the blanks that follow it.
std::pair<std::string, std::string> FirstWord(const std::string& s) {
    // Leading blanks are not skipped, so text that starts with a blank has an empty first word.
    // The rest does skip its leading blanks, so calls can be chained on it.
    size_t e = 0;
    while (e < s.size() && !Blank(s[e])) ++e;
    size_t r = e;
    while (r < s.size() && Blank(s[r])) ++r;
    return {s.substr(0, e), s.substr(r)};
}

// The dialog steps the dialog driver knows, with how many words each needs
// before its text at least.
const std::map<std::string, int>& StepWords() {
    // The numbers are minimum word counts after the step word, which CheckStep counts before any
    // text. For example "click" needs only its control, and each mouse step needs a control and
    // two numbers.
    static const std::map<std::string, int> steps = {
        {"click", 1}, {"set", 1},  {"check", 1}, {"uncheck", 1}, {"choose", 1}, {"row", 2}, {"rows", 2},
        {"pick", 2},  {"cell", 3}, {"key", 1},   {"focus", 1},   {"type", 1},   {"scroll", 2},
        {"mousedown", 3}, {"mousemove", 3}, {"mouseup", 3},
    };
    return steps;
}

// The words come out in the map's alphabetical order. They are handed to CloseOnes for an unknown
// step.
std::vector<std::string> StepWordList() {
    std::vector<std::string> words;
    for (const auto& [word, count] : StepWords()) words.push_back(word);
    return words;
}

// A step of an answer for `dialog`: its word, its numbers and the control it
// acts on, which the dialog must have.
void CheckStep(const std::string& dialog, const std::string& step, int line) {
    // A step is checked in stages: its word must be known, its minimum words present, and any text
    // it needs present. Then key steps check the key, and all others check the control and then
    // their numbers.
    auto [verb, rest] = FirstWord(step);
    auto it = StepWords().find(verb);
    if (it == StepWords().end()) {
        throw ScenarioError(line, "unknown dialog step \"" + Shown(step) + "\"" + CloseOnes(verb, StepWordList()));
    }
    int needed = it->second;
    std::string r = rest;
    // Each of the needed words must be there. For example "mousedown pic 3" has two of its three
    // words and is reported as incomplete.
    for (int i = 0; i < needed; ++i) {
        auto [w, more] = FirstWord(r);
        if (w.empty()) throw ScenarioError(line, "dialog step \"" + Shown(step) + "\" is incomplete");
        r = more;
    }
    if ((verb == "set" || verb == "choose" || verb == "type") && Trim(r).empty())
        throw ScenarioError(line, "dialog step \"" + Shown(step) + "\" needs a text");
    // Mouse steps take exactly a control and two numbers, which may be signed or decimal as
    // IsNumber allows. Any further word is refused.
    if (verb.rfind("mouse", 0) == 0) {
        auto [control, xy] = FirstWord(rest);
        auto [x, more] = FirstWord(xy);
        auto [y, extra] = FirstWord(more);
        if (!IsNumber(x) || !IsNumber(y) || !Trim(extra).empty())
            throw ScenarioError(line, "dialog step \"" + Shown(step) + "\" needs a control and two numbers X Y");
    }
    // fail always throws, so no code after a call to it runs.
    auto fail = [&](const std::string& why) {
        throw ScenarioError(line, "dialog step \"" + Shown(step) + "\": " + why);
    };
    // The whole rest of a key step is the key name. Whether it is valid is left to
    // UserDriver::KeyCode, whose ScriptFailure is turned into a line error. Key steps name no
    // control, so they return before the control check.
    if (verb == "key") {
        const std::string key = Trim(rest);
        try {
            standin::UserDriver::KeyCode(key);
        } catch (const standin::ScriptFailure&) {
            fail("\"" + Shown(key) + "\" is not a key; the keys are ENTER, ESC, TAB and F1 to F12");
        }
        return;
    }
    // The control: NAME, or NAME(i) for item i of a control array.
    auto [control, after] = FirstWord(rest);
    std::string named = control;
    const size_t open = control.find('(');
    if (open != std::string::npos) {
        // When the word does not end in ")" the index is left empty, and the next check rejects
        // the word anyway.
        const std::string index = control.back() == ')' ? control.substr(open + 1, control.size() - open - 2) : "";
        if (open == 0 || control.back() != ')')
            fail("\"" + Shown(control) + "\" is not a control name such as cmdOK, or optGrid(2) for an item");
        // The digit check also refuses a sign, which WholeNumber on its own would accept. An empty
        // index, as in "opt()", fails WholeNumber.
        if (index.find_first_not_of("0123456789") != std::string::npos || !WholeNumber(index, 0, kLargestControlIndex))
            fail("the index " + Shown(index) + " of " + Shown(control.substr(0, open)) + " is not a number from 0 to 32767");
        // The index is rewritten without leading zeros, so "optGrid(02)" is looked up as
        // "optGrid(2)". stol is safe here because the index is at most 32767.
        named = control.substr(0, open + 1) + std::to_string(std::stol(index)) + ")";
    }
    // A dialog with an empty control list lets any control name through.
    const auto& controls = AddInDialogs::Controls(dialog);
    if (!controls.empty() && std::find(controls.begin(), controls.end(), named) == controls.end()) {
        // A control that is there but that nothing listens to (a picture, a label).
        const auto& silent = AddInDialogs::SilentControls(dialog);
        // A control that is listed as silent gets a message that fits the verb, instead of being
        // reported as missing.
        if (std::find(silent.begin(), silent.end(), named) != silent.end()) {
            const std::string what = verb == "click"                 ? "does not answer a click"
                                     : verb.rfind("mouse", 0) == 0 ? "does not answer the mouse"
                                                                     : "answers no step";
            fail(dialog + " has " + named + ", but it " + what + "; the controls a step can act on are " +
                 Listed(controls));
        }
        fail(dialog + " has no control " + Shown(control) +
             CloseOnes(named, controls, "its controls are " + Listed(controls)));
    }
    // The numbers after the control.
    auto [first, more] = FirstWord(after);
    // For row, cell and rows, the word after the control must be a row number, digits only. rows
    // also checks each further word. For example "rows grid 2 5" checks 2 and 5.
    if (verb == "row" || verb == "cell" || verb == "rows") {
        std::vector<std::string> rows = {first};
        for (std::string r2 = more; verb == "rows" && !Trim(r2).empty();) {
            auto [w, next] = FirstWord(r2);
            rows.push_back(w);
            r2 = next;
        }
        for (const auto& row : rows)
            if (row.find_first_not_of("0123456789") != std::string::npos || !WholeNumber(row, 1, kLargestRow))
                fail("the row " + Shown(row) + " is not a number from 1 to 2147483647");
    }
    // A scroll value may carry a sign. It is checked as a whole number from -32768 to 32767.
    if (verb == "scroll" && !WholeNumber(first, -32768, 32767))
        fail("the value " + Shown(first) + " is not a whole number from -32768 to 32767");
}

// The shape lines by their second word.
const std::set<std::string>& ShapeForms() {
    // A std::set iterates in sorted order, so LineForms lists the shape forms alphabetically
    // rather than in the order written here.
    static const std::set<std::string> forms = {"add",     "textbox", "line",   "picture", "group",
                                                "ungroup", "delete",  "rename", "select"};
    return forms;
}

// The lines' first words, in the order the reference lists them.
const std::vector<std::string>& Verbs() {
    // LineForms follows this order, and an unknown first word is passed with this list to
    // CloseOnes.
    static const std::vector<std::string> verbs = {
        "version", "connect", "connect-late", "disconnect", "workbook", "sheet",   "chartsheet", "put",
        "type",    "enter",   "paste",        "paste-block", "clear",   "select",  "edit",       "format",
        "events",  "shape",   "setting",      "click",      "save",     "print",   "close",      "printer",
        "answer",
        "msgbox",  "inputbox", "savefile",    "folder",     "font",       "colour",   "dump"};
    return verbs;
}

}  // namespace

std::string Scenario::Shown(const std::string& written) { return app::Shown(written); }

std::string Scenario::Visible(const std::string& text, bool lineBreaks) { return app::Visible(text, lineBreaks); }

// Each verb becomes one form, except "shape", which becomes one "shape X" form for each entry of
// ShapeForms. For example it gives "shape add" and "shape delete".
std::vector<std::string> Scenario::LineForms() {
    std::vector<std::string> forms;
    for (const auto& verb : Verbs()) {
        if (verb != "shape") {
            forms.push_back(verb);
            continue;
        }
        for (const auto& form : ShapeForms()) forms.push_back("shape " + form);
    }
    return forms;
}

// The forms come in the map's alphabetical order, not the order the steps are written in.
std::vector<std::string> Scenario::StepForms() {
    std::vector<std::string> forms;
    for (const auto& [step, words] : StepWords()) forms.push_back(step);
    return forms;
}

// The name must match exactly, including case. Any other name gives 0, which ParseLine treats as
// "not an answer".
long Scenario::BoxAnswer(const std::string& name) {
    static const std::map<std::string, long> answers = {{"OK", 1},    {"Cancel", 2}, {"Abort", 3}, {"Retry", 4},
                                                        {"Ignore", 5}, {"Yes", 6},    {"No", 7}};
    auto it = answers.find(name);
    return it == answers.end() ? 0 : it->second;
}

// Unquoted text is returned trimmed, with any quotes inside it kept as they are. Inside quotes, a
// backslash escapes only a quote or another backslash; any other backslash stays. For example
// "a\"b" gives a"b.
std::string Scenario::Text(const std::string& written, int line) {
    std::string s = Trim(written);
    if (s.empty() || s.front() != '"') return s;
    std::string out;
    size_t i = 1;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (c == '\\' && i + 1 < s.size() && (s[i + 1] == '"' || s[i + 1] == '\\')) {
            out += s[++i];
        } else if (c == '"') {
            break;
        } else {
            out += c;
        }
    }
    // The loop ran off the end without finding a closing quote.
    if (i >= s.size()) throw ScenarioError(line, "a quoted text is not closed");
    // The closing quote must be the last character. "a" x is refused because x follows it.
    if (i + 1 != s.size()) throw ScenarioError(line, "something follows a quoted text: \"" + Shown(s.substr(i + 1)) + "\"");
    return out;
}

// Pieces keep their quotes and escapes, so that Text can unquote each one later. For example
// "a|b"|c split on | gives "a|b" and c. A trailing separator leaves an empty last piece, and empty
// input gives one empty piece.
std::vector<std::string> Scenario::Split(const std::string& written, char separator, int line) {
    std::vector<std::string> pieces;
    std::string current;
    bool quoted = false;
    for (size_t i = 0; i < written.size(); ++i) {
        char c = written[i];
        // An escaped quote inside quotes is copied with its backslash and does not end the quoted
        // part. Outside quotes, a backslash is an ordinary character.
        if (quoted && c == '\\' && i + 1 < written.size() && (written[i + 1] == '"' || written[i + 1] == '\\')) {
            current += c;
            current += written[++i];
            continue;
        }
        // A quote switches quoting on or off even in the middle of a piece. So in a"b|c", the |
        // inside the quotes does not split.
        if (c == '"') quoted = !quoted;
        if (c == separator && !quoted) {
            pieces.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (quoted) throw ScenarioError(line, "a quoted text is not closed");
    pieces.push_back(current);
    return pieces;
}

namespace {

// A column's letters as its number (A is 1); 0 past the last column.
long ColumnNumber(const std::string& letters) {
    // Columns are read in base 26 with no zero digit, and case does not matter. "AB" is 1*26+2 =
    // 28, and "XFD" is (24*26+6)*26+4 = 16384. Returning as soon as n passes the last column keeps
    // n small.
    long n = 0;
    for (char c : letters) {
        n = n * 26 + (std::toupper(static_cast<unsigned char>(c)) - 'A' + 1);
        if (n > kLastColumn) return 0;
    }
    return n;
}

// A cell written A1 style, "$" allowed: its column and row; why not otherwise.
struct Cell {
    // Both column and row stay 0 whenever problem is set.
    long column = 0;
    long row = 0;
    // Empty when the address is valid; otherwise the message that follows the quoted address.
    std::string problem;
};

// Expects an address with no sheet name. A $ may come before the letters and before the digits,
// and there may be one to three letters and then digits only. For example "$b$12" gives column 2,
// row 12. "B0" and "XFE1" are refused with their own messages.
Cell ReadCell(const std::string& written) {
    Cell cell;
    size_t i = 0;
    auto dollar = [&] { if (i < written.size() && written[i] == '$') ++i; };
    dollar();
    const size_t letters = i;
    while (i < written.size() && std::isalpha(static_cast<unsigned char>(written[i]))) ++i;
    const std::string column = written.substr(letters, i - letters);
    dollar();
    const std::string row = written.substr(i);
    // This refuses a missing row (as in "B" or "$B$"), a signed row such as "B-1", and anything
    // after the digits.
    if (column.empty() || column.size() > 3 || row.empty() || row.find_first_not_of("0123456789") != std::string::npos) {
        cell.problem = "is not a cell address such as B3 or Sheet2!B3";
        return cell;
    }
    cell.column = ColumnNumber(column);
    if (cell.column == 0) cell.problem = "is past the last column, XFD";
    else if (!WholeNumber(row, 1, kLastRow)) cell.problem = "has no row " + Shown(row) + ": rows go from 1 to 1048576";
    else cell.row = std::stol(row);
    return cell;
}

// The cell a reference starts at (after its sheet), read as ReadCell does.
Cell FirstCell(const std::string& reference) {
    // The last ! separates the sheet name. Only the text before any : is read, so the first cell
    // of a range is used.
    const size_t bang = reference.rfind('!');
    const std::string area = bang == std::string::npos ? reference : reference.substr(bang + 1);
    return ReadCell(area.substr(0, area.find(':')));
}

// Turns a problem from ReferenceProblem into a ScenarioError that starts with the verb.
void NeedReference(const std::string& verb, const std::string& word, bool cellOnly, int line) {
    const std::string problem = Scenario::ReferenceProblem(word, cellOnly);
    if (!problem.empty()) throw ScenarioError(line, verb + ": \"" + Shown(word) + "\" " + problem);
}

// A block of rows by columns pasted at a cell must end on the sheet.
void NeedRoom(const std::string& verb, const std::string& at, long rows, long columns, int line) {
    // Both callers check the reference with NeedReference first, so the cell here is valid. For
    // example, pasting 10 rows at B1048570 would end at row 1048579, which is reported.
    const Cell cell = FirstCell(at);
    const long lastRow = cell.row + rows - 1, lastColumn = cell.column + columns - 1;
    if (lastRow <= kLastRow && lastColumn <= kLastColumn) return;
    const std::string size = std::to_string(rows) + (rows == 1 ? " row" : " rows") + " by " +
                             std::to_string(columns) + (columns == 1 ? " column" : " columns");
    // When both the row and the column would overflow, the column is the one reported.
    const std::string past = lastColumn > kLastColumn ? "its last column would be past XFD"
                                                      : "its last row would be " + std::to_string(lastRow) +
                                                            ", past row 1048576";
    throw ScenarioError(line, verb + " " + Shown(at) + ": the block of " + size + " does not fit on the sheet there (" +
                                  past + ")");
}

// The list is built again from CommandWords::Table on each call.
std::vector<std::string> CommandWordList() {
    std::vector<std::string> words;
    for (const auto& row : CommandWords::Table()) words.push_back(row.word);
    return words;
}

// The word must match a command word exactly, including case.
void NeedCommandWord(const std::string& word, int line) {
    const auto words = CommandWordList();
    if (std::find(words.begin(), words.end(), word) != words.end()) return;
    throw ScenarioError(line, "click: \"" + Shown(word) + "\" is not a command word" +
                                  CloseOrAll(word, words, "command words"));
}

// The dialog name must be one of AddInDialogs::Names exactly.
void NeedDialog(const std::string& dialog, int line) {
    const auto& names = AddInDialogs::Names();
    if (std::find(names.begin(), names.end(), dialog) != names.end()) return;
    throw ScenarioError(line, "answer: the add-in has no dialog \"" + Shown(dialog) + "\"" +
                                  CloseOnes(dialog, names, "its dialogs are " + Listed(names)));
}

// font NAME SIZE [bold] [italic] / font cancel: the last words are the
// style and the size, the rest the name.
void FontLine(Action& a, const std::string& rest, int line) {
    std::string r = Trim(rest);
    if (r == "cancel") {
        a.words.push_back("cancel");
        return;
    }
    const char* form = "font: write font NAME SIZE [bold] [italic], or font cancel";
    // The words with where each starts.
    std::vector<std::pair<size_t, std::string>> words;
    // Words are split on blanks only, so a quoted name with blanks becomes several words. Only the
    // position of the size word matters for finding the name.
    for (size_t i = 0; i < r.size();) {
        while (i < r.size() && Blank(r[i])) ++i;
        const size_t start = i;
        while (i < r.size() && !Blank(r[i])) ++i;
        if (i > start) words.emplace_back(start, r.substr(start, i - start));
    }
    bool bold = false, italic = false;
    // bold and italic may come in either order at the end, each at most once.
    while (!words.empty() && (words.back().second == "bold" || words.back().second == "italic")) {
        bool& flag = words.back().second == "bold" ? bold : italic;
        if (flag) throw ScenarioError(line, "font: \"" + words.back().second + "\" is written twice");
        flag = true;
        words.pop_back();
    }
    // At least a name and a size must be left once the style words are removed.
    if (words.size() < 2 || !IsNumber(words.back().second)) throw ScenarioError(line, form);
    const std::string size = words.back().second;
    // IsNumber has already checked the size, so stod sees a short decimal. Written as !(in range),
    // the test also refuses a NaN; 0.5 is refused and 1638 is accepted.
    const double points = std::stod(size);
    if (!(points >= 1 && points <= kLargestFontSize))
        throw ScenarioError(line, "font: the size " + Shown(size) + " is not from 1 to 1638 points");
    // The name is what comes before the size, as written (maybe quoted).
    const std::string name = Scenario::Text(r.substr(0, words.back().first), line);
    if (name.empty()) throw ScenarioError(line, form);
    // The result is texts = {name} and words = {size, then bold and/or italic}. The cancel form
    // has only words = {"cancel"}.
    a.texts = {name};
    a.words = {size};
    if (bold) a.words.push_back("bold");
    if (italic) a.words.push_back("italic");
}

// One line that is not blank and no comment; raises ScenarioError when it is malformed.
Action ParseLine(const std::string& line, int number) {
    using S = Scenario;
    auto Text = [](const std::string& written, int at) { return S::Text(written, at); };
    auto Split = [](const std::string& written, char separator, int at) { return S::Split(written, separator, at); };
    Action a;
    a.line = number;
    a.source = line;
    // Named copies, not bindings: the checks below capture them.
    const auto first = FirstWord(line);
    const std::string& verb = first.first;
    const std::string& rest = first.second;
    a.verb = verb;
    // Each call appends to a.words, so a.words[0] is the first word after the verb and a.words[1]
    // the second. It returns what follows.
    auto needWord = [&](const std::string& r, const char* what) {
        auto [w, more] = FirstWord(r);
        if (w.empty()) throw ScenarioError(number, verb + ": " + what + " is missing");
        a.words.push_back(w);
        return more;
    };
    auto noMore = [&](const std::string& r) {
        if (!Trim(r).empty()) throw ScenarioError(number, verb + ": unexpected \"" + Shown(Trim(r)) + "\"");
    };
    // The whole remainder becomes one text, quoted or not.
    auto needText = [&](const std::string& r) {
        if (Trim(r).empty()) throw ScenarioError(number, verb + ": the text is missing");
        a.texts.push_back(Text(r, number));
    };

    if (verb == "version") {
        // The version must be digits, one dot and digits, with at least one digit before and after
        // the dot. Its major part, without leading zeros, must be 9 to 16. "012.5" passes, while
        // "9.", "17.0" and "0.1" fail. The minor part is checked only for being digits.
        std::string r = needWord(rest, "the version");
        noMore(r);
        const std::string& v = a.words[0];
        size_t dot = v.find('.');
        bool ok = dot != std::string::npos && dot > 0 && dot + 1 < v.size() &&
                  v.find_first_not_of("0123456789.") == std::string::npos && v.find('.', dot + 1) == std::string::npos;
        // Compared as written: a number of any length is no reason to fail.
        std::string major = ok ? v.substr(0, dot) : "";
        // Two digits at most keeps stoi in range. A major part of only zeros becomes empty and is
        // refused.
        major.erase(0, std::min(major.find_first_not_of('0'), major.size()));
        ok = ok && major.size() <= 2 && !major.empty() && std::stoi(major) >= 9 && std::stoi(major) <= 16;
        if (!ok) throw ScenarioError(number, "version: \"" + Shown(v) + "\" is not a host version from 9.0 to 16.0");
    } else if (verb == "connect" || verb == "connect-late" || verb == "disconnect" || verb == "save" ||
               verb == "print") {
        noMore(rest);
    } else if (verb == "close") {
        // Either a bare close or "close cancel".
        if (!Trim(rest).empty()) {
            std::string r = needWord(rest, "cancel");
            noMore(r);
            if (a.words[0] != "cancel") throw ScenarioError(number, "close: only \"close cancel\" takes a word");
        }
    } else if (verb == "workbook") {
        std::string r = needWord(rest, "new");
        noMore(r);
        if (a.words[0] != "new") throw ScenarioError(number, "workbook: only \"workbook new\" is known");
    } else if (verb == "sheet") {
        needText(rest);
    } else if (verb == "put" || verb == "type") {
        // put takes a cell or a range; type takes only a single cell.
        std::string r = needWord(rest, "the cell");
        NeedReference(verb, a.words[0], verb == "type", number);
        needText(r);
    } else if (verb == "enter") {
        needText(rest);
    } else if (verb == "paste") {
        std::string r = needWord(rest, "the cell");
        NeedReference(verb, a.words[0], true, number);
        if (Trim(r).empty()) throw ScenarioError(number, "paste: the values are missing");
        // The values are separated by | outside quotes, one per row, so the block checked for room
        // is that many rows by one column.
        for (const auto& piece : Split(r, '|', number)) a.texts.push_back(Text(piece, number));
        NeedRoom(verb, a.words[0], static_cast<long>(a.texts.size()), 1, number);
    } else if (verb == "clear" || verb == "select") {
        // Only the presence of the word is checked here; the reference itself is not checked.
        std::string r = needWord(rest, verb == "clear" ? "the range" : "the cell");
        noMore(r);
    } else if (verb == "edit") {
        std::string r = needWord(rest, "on or off");
        noMore(r);
        if (a.words[0] != "on" && a.words[0] != "off") throw ScenarioError(number, "edit: say \"on\" or \"off\"");
    } else if (verb == "click") {
        std::string r = needWord(rest, "the command word");
        noMore(r);
        NeedCommandWord(a.words[0], number);
    } else if (verb == "answer") {
        std::string r = needWord(rest, "the dialog");
        // The dialog is checked before its steps, because CheckStep looks up that dialog's
        // controls.
        NeedDialog(a.words[0], number);
        // Steps are separated by ; outside quotes, and each is stored trimmed as a text.
        auto steps = Split(r, ';', number);
        // A semicolon at the end is forgiven; an empty step elsewhere is not.
        if (steps.size() > 1 && Trim(steps.back()).empty()) steps.pop_back();
        for (auto& step : steps) {
            std::string s = Trim(step);
            if (s.empty()) throw ScenarioError(number, "answer: a dialog step is empty");
            CheckStep(a.words[0], s, number);
            a.texts.push_back(s);
        }
    } else if (verb == "msgbox") {
        std::string r = needWord(rest, "the answer");
        noMore(r);
        if (S::BoxAnswer(a.words[0]) == 0)
            throw ScenarioError(number, "msgbox: \"" + Shown(a.words[0]) +
                                            "\" is not one of OK, Cancel, Yes, No, Abort, Retry, Ignore");
    } else if ((verb == "inputbox" || verb == "folder" || verb == "savefile") && Trim(rest) == "cancel") {
        a.words.push_back("cancel");
    } else if (verb == "inputbox" || verb == "folder") {
        if (Trim(rest).empty()) throw ScenarioError(number, verb + ": the answer is missing");
        a.texts.push_back(Text(rest, number));
    } else if (verb == "savefile") {
        if (Trim(rest).empty()) throw ScenarioError(number, "savefile: the path is missing");
        // PATH [TYPE]: a quoted path, or a path without blanks, then maybe a type.
        std::string r = Trim(rest);
        std::string path, type;
        if (r.front() == '"') {
            // The scan skips escaped characters to find the closing quote, so the whole quoted
            // path goes to Text. If no closing quote is found, close equals the size and Text
            // reports the text as not closed.
            size_t close = 1;
            bool esc = false;
            for (; close < r.size(); ++close) {
                if (esc) esc = false;
                else if (r[close] == '\\') esc = true;
                else if (r[close] == '"') break;
            }
            path = Text(r.substr(0, close + 1), number);
            type = Trim(r.substr(std::min(close + 1, r.size())));
        } else {
            auto [w, more] = FirstWord(r);
            path = w;
            type = Trim(more);
        }
        // The save dialog's types, in its order.
        static const std::vector<std::string> types = {"bmp", "emf", "gif", "jpg", "png", "tif"};
        // The type must be written in lower case as listed. When no type is written, texts holds
        // the path and an empty type.
        if (!type.empty() && std::find(types.begin(), types.end(), type) == types.end())
            throw ScenarioError(number, "savefile: \"" + Shown(type) + "\" is not a picture type" +
                                            CloseOrAll(type, types, "types"));
        a.texts = {path, type};
    } else if (verb == "dump" || verb == "chartsheet") {
        needText(rest);
    } else if (verb == "setting") {
        // The key is a word and the value is the rest as a text. ConfigSetting::Problem decides
        // whether the pair is valid, and any non-empty message it gives becomes the error.
        std::string r = needWord(rest, "the key");
        if (Trim(r).empty()) throw ScenarioError(number, "setting: the value is missing");
        a.texts.push_back(Text(r, number));
        if (const std::string problem = ConfigSetting::Problem(a.words[0], a.texts[0]); !problem.empty())
            throw ScenarioError(number, "setting: " + problem);
    } else if (verb == "format") {
        // The font styles of the host's cell format: Regular, Italic, Bold, Bold Italic.
        std::string r = needWord(rest, "the range");
        // Kept as a set, so the words come out sorted. "italic bold" and "bold italic" both give
        // words {"bold", "italic"}. regular must stand alone.
        std::set<std::string> style;
        for (; !Trim(r).empty();) {
            auto [w, more] = FirstWord(r);
            if (w != "regular" && w != "bold" && w != "italic")
                throw ScenarioError(number, "format: \"" + Shown(w) + "\" is not a font style; say regular, bold, "
                                                                      "italic or bold italic");
            if (!style.insert(w).second) throw ScenarioError(number, "format: \"" + w + "\" is written twice");
            r = more;
        }
        if (style.empty() || (style.count("regular") && style.size() > 1))
            throw ScenarioError(number, "format: say regular, bold, italic or bold italic");
        for (const auto& w : style) a.words.push_back(w);
    } else if (verb == "events") {
        std::string r = needWord(rest, "on or off");
        noMore(r);
        if (a.words[0] != "on" && a.words[0] != "off") throw ScenarioError(number, "events: say \"on\" or \"off\"");
    } else if (verb == "paste-block") {
        // Rows are separated by | and cells by ; (both outside quotes), and each cell is unquoted.
        // Rows may differ in length, and the widest sets the width checked for room. For example
        // "A1 1;2|3" gives {{1,2},{3}}, checked as 2 rows by 2 columns.
        std::string r = needWord(rest, "the cell");
        NeedReference(verb, a.words[0], true, number);
        if (Trim(r).empty()) throw ScenarioError(number, "paste-block: the values are missing");
        size_t width = 0;
        for (const auto& row : Split(r, '|', number)) {
            std::vector<std::string> columns;
            for (const auto& piece : Split(row, ';', number)) columns.push_back(Text(piece, number));
            width = std::max(width, columns.size());
            a.rows.push_back(std::move(columns));
        }
        NeedRoom(verb, a.words[0], static_cast<long>(a.rows.size()), static_cast<long>(width), number);
    } else if (verb == "printer") {
        if (Trim(rest).empty()) throw ScenarioError(number, "printer: the paper sizes are missing");
        // Each paper size is one to five digits, and at least one must be given.
        for (std::string r = rest; !Trim(r).empty();) {
            auto [w, more] = FirstWord(r);
            if (w.empty() || w.size() > 5 || w.find_first_not_of("0123456789") != std::string::npos)
                throw ScenarioError(number, "printer: \"" + Shown(w) + "\" is not a paper size number");
            a.words.push_back(w);
            r = more;
        }
    } else if (verb == "shape") {
        // a.words[0] is always the form. add, line, textbox and picture also take cells as words,
        // which are not checked with NeedReference. The other forms take shape names, separated by
        // |.
        std::string r = needWord(rest, "what to do");
        const std::string form = a.words[0];
        if (!ShapeForms().count(form))
            throw ScenarioError(number, "shape: \"" + Shown(form) +
                                            "\" is not one of add, textbox, line, picture, group, ungroup, "
                                            "delete, rename, select");
        if (form == "add") {
            // For add, a.words[1] is the type number, up to three digits, and the cell follows as
            // a.words[2].
            r = needWord(r, "the AutoShape type");
            if (a.words[1].size() > 3 || a.words[1].find_first_not_of("0123456789") != std::string::npos)
                throw ScenarioError(number, "shape add: \"" + Shown(a.words[1]) + "\" is not an AutoShape type number");
        }
        if (form == "picture") {
            r = needWord(r, "the cell");
            if (Trim(r).empty()) throw ScenarioError(number, "shape picture: the picture file is missing");
            a.texts.push_back(Text(r, number));
            // A quoted empty file name gets past the first check and is caught here.
            if (a.texts.back().empty()) throw ScenarioError(number, "shape picture: the picture file is missing");
        } else if (form == "add" || form == "textbox" || form == "line") {
            r = needWord(r, "the cell");
            if (form == "line") {
                r = needWord(r, "the end cell");
                noMore(r);
            } else if (!Trim(r).empty()) {
                // For add and textbox, any text after the cell is optional.
                a.texts.push_back(Text(r, number));
            }
        } else {
            if (Trim(r).empty()) throw ScenarioError(number, "shape " + form + ": the shape name is missing");
            for (const auto& piece : Split(r, '|', number)) {
                std::string name = Text(piece, number);
                if (name.empty()) throw ScenarioError(number, "shape " + form + ": a shape name is empty");
                a.texts.push_back(name);
            }
            // rename needs exactly two names, and delete and ungroup exactly one. group needs two
            // or more, while select takes any number from one up.
            size_t want = form == "rename" ? 2 : form == "group" ? 0 : form == "select" ? 0 : 1;
            if (form == "group" && a.texts.size() < 2)
                throw ScenarioError(number, "shape group: name two shapes or more, separated by |");
            if (want != 0 && a.texts.size() != want)
                throw ScenarioError(number, form == "rename" ? "shape rename: write OLD NAME | NEW NAME"
                                                             : "shape " + form + ": name one shape");
        }
    } else if (verb == "font") {
        FontLine(a, rest, number);
    } else if (verb == "colour") {
        // The colour is either cancel or #RRGGBB in hex digits of either case, as Colour reads it.
        std::string r = needWord(rest, "the colour");
        noMore(r);
        if (a.words[0] != "cancel" && S::Colour(a.words[0]) < 0)
            throw ScenarioError(number, "colour: \"" + Shown(a.words[0]) +
                                            "\" is not a colour written #RRGGBB (#FF0000 is red), nor cancel");
    } else {
        throw ScenarioError(number, "unknown action \"" + Shown(verb) + "\"" + CloseOnes(verb, Verbs()));
    }
    return a;
}

}  // namespace

// Byte order marks are skipped first. number counts every line, blank and comment lines too, so
// each error names the line as it is in the source. Actions are returned only when no line failed.
std::vector<Action> Scenario::Parse(const std::string& text) {
    std::vector<Action> actions;
    std::vector<std::pair<int, std::string>> errors;
    int number = 0;
    for (const std::string& raw : Lines(std::string(SkipByteOrderMarks(text)))) {
        ++number;
        std::string line = Trim(raw);
        if (line.empty() || line.front() == '#') continue;
        try {
            actions.push_back(ParseLine(line, number));
        } catch (const ScenarioError& e) {
            // Every error pair a line raised is kept, and parsing goes on with the next line.
            errors.insert(errors.end(), e.All().begin(), e.All().end());
        }
    }
    if (!errors.empty()) throw ScenarioError(std::move(errors));
    return actions;
}

// Returns an empty string when the reference is valid, and otherwise the message that follows the
// quoted word. The sheet name before the last ! is not checked, but it may not be empty, so "!A1"
// is refused. For a range, both ends are read, but their order is not compared.
std::string Scenario::ReferenceProblem(const std::string& word, bool cellOnly) {
    const size_t bang = word.rfind('!');
    if (bang == 0) return "names no sheet before its !";
    const std::string area = bang == std::string::npos ? word : word.substr(bang + 1);
    const size_t colon = area.find(':');
    if (colon != std::string::npos && cellOnly) return "is a range; a cell is wanted here, such as B3";
    const Cell first = ReadCell(area.substr(0, colon));
    if (!first.problem.empty()) return first.problem;
    if (colon != std::string::npos) {
        const Cell last = ReadCell(area.substr(colon + 1));
        if (!last.problem.empty()) return last.problem;
    }
    return "";
}

long Scenario::Colour(const std::string& written) {
    // Anything other than # followed by exactly six hex digits gives -1.
    if (written.size() != 7 || written[0] != '#' ||
        written.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
        return -1;
    const long rgb = std::stol(written.substr(1), nullptr, 16);
    // The red and blue bytes are swapped, so red ends up in the lowest byte. #FF0000 gives
    // 0x0000FF = 255, and #0000FF gives 0xFF0000 = 16711680.
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

}  // namespace quillfen::app
