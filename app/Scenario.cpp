#include "Scenario.h"

#include <map>
#include <set>

namespace quillfen::app {

namespace {

bool Blank(char c) { return c == ' ' || c == '\t'; }

// A plain decimal number, maybe signed, as the mouse steps take them.
bool IsNumber(const std::string& w) {
    size_t i = (!w.empty() && (w[0] == '-' || w[0] == '+')) ? 1 : 0;
    bool digits = false, dot = false;
    for (; i < w.size(); ++i) {
        if (w[i] >= '0' && w[i] <= '9') digits = true;
        else if (w[i] == '.' && !dot) dot = true;
        else return false;
    }
    return digits && w.size() <= 20;
}

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && Blank(s[b])) ++b;
    while (e > b && (Blank(s[e - 1]) || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

// A written piece as an error message shows it: at most a screen line, cut
// on a character boundary.
std::string Shown(const std::string& s) {
    constexpr size_t kMost = 60;
    if (s.size() <= kMost) return s;
    size_t cut = kMost;
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
    return s.substr(0, cut) + "...";
}

// The lines of a text; CR, LF and CR LF each end a line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// The first word of the text and the rest after the blanks that follow it.
std::pair<std::string, std::string> FirstWord(const std::string& s) {
    size_t e = 0;
    while (e < s.size() && !Blank(s[e])) ++e;
    size_t r = e;
    while (r < s.size() && Blank(s[r])) ++r;
    return {s.substr(0, e), s.substr(r)};
}

// The dialog steps the dialog driver knows, with how many words each needs
// before its text at least.
const std::map<std::string, int>& StepWords() {
    static const std::map<std::string, int> steps = {
        {"click", 1}, {"set", 1},  {"check", 1}, {"uncheck", 1}, {"choose", 1}, {"row", 2}, {"rows", 2},
        {"pick", 2},  {"cell", 3}, {"key", 1},   {"focus", 1},   {"type", 1},   {"scroll", 2},
        {"mousedown", 3}, {"mousemove", 3}, {"mouseup", 3},
    };
    return steps;
}

void CheckStep(const std::string& step, int line) {
    auto [verb, rest] = FirstWord(step);
    auto it = StepWords().find(verb);
    if (it == StepWords().end()) throw ScenarioError(line, "unknown dialog step \"" + Shown(step) + "\"");
    int needed = it->second;
    std::string r = rest;
    for (int i = 0; i < needed; ++i) {
        auto [w, more] = FirstWord(r);
        if (w.empty()) throw ScenarioError(line, "dialog step \"" + Shown(step) + "\" is incomplete");
        r = more;
    }
    if ((verb == "set" || verb == "choose" || verb == "type") && Trim(r).empty())
        throw ScenarioError(line, "dialog step \"" + Shown(step) + "\" needs a text");
    if (verb.rfind("mouse", 0) == 0) {
        auto [control, xy] = FirstWord(rest);
        auto [x, more] = FirstWord(xy);
        auto [y, extra] = FirstWord(more);
        if (!IsNumber(x) || !IsNumber(y) || !Trim(extra).empty())
            throw ScenarioError(line, "dialog step \"" + Shown(step) + "\" needs a control and two numbers X Y");
    }
}

// The shape lines by their second word.
const std::set<std::string>& ShapeForms() {
    static const std::set<std::string> forms = {"add",     "textbox", "line",   "picture", "group",
                                                "ungroup", "delete",  "rename", "select"};
    return forms;
}

// The lines' first words, in the order the reference lists them.
const std::vector<std::string>& Verbs() {
    static const std::vector<std::string> verbs = {
        "version", "connect", "connect-late", "disconnect", "workbook", "sheet",   "chartsheet", "put",
        "type",    "enter",   "paste",        "paste-block", "clear",   "select",  "edit",       "format",
        "events",  "shape",   "setting",      "click",      "save",     "print",   "close",      "printer",
        "answer",
        "msgbox",  "inputbox", "savefile",    "folder",     "dump"};
    return verbs;
}

}  // namespace

std::string Scenario::Shown(const std::string& written) { return app::Shown(written); }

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

std::vector<std::string> Scenario::StepForms() {
    std::vector<std::string> forms;
    for (const auto& [step, words] : StepWords()) forms.push_back(step);
    return forms;
}

long Scenario::BoxAnswer(const std::string& name) {
    static const std::map<std::string, long> answers = {{"OK", 1},    {"Cancel", 2}, {"Abort", 3}, {"Retry", 4},
                                                        {"Ignore", 5}, {"Yes", 6},    {"No", 7}};
    auto it = answers.find(name);
    return it == answers.end() ? 0 : it->second;
}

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
    if (i >= s.size()) throw ScenarioError(line, "a quoted text is not closed");
    if (i + 1 != s.size()) throw ScenarioError(line, "something follows a quoted text: \"" + Shown(s.substr(i + 1)) + "\"");
    return out;
}

std::vector<std::string> Scenario::Split(const std::string& written, char separator, int line) {
    std::vector<std::string> pieces;
    std::string current;
    bool quoted = false;
    for (size_t i = 0; i < written.size(); ++i) {
        char c = written[i];
        if (quoted && c == '\\' && i + 1 < written.size() && (written[i + 1] == '"' || written[i + 1] == '\\')) {
            current += c;
            current += written[++i];
            continue;
        }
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

std::vector<Action> Scenario::Parse(const std::string& text) {
    std::vector<Action> actions;
    int number = 0;
    for (const std::string& raw : Lines(text)) {
        ++number;
        std::string line = Trim(raw);
        if (line.empty() || line.front() == '#') continue;
        Action a;
        a.line = number;
        a.source = line;
        // Named copies, not bindings: the checks below capture them.
        const auto first = FirstWord(line);
        const std::string& verb = first.first;
        const std::string& rest = first.second;
        a.verb = verb;
        auto needWord = [&](const std::string& r, const char* what) {
            auto [w, more] = FirstWord(r);
            if (w.empty()) throw ScenarioError(number, verb + ": " + what + " is missing");
            a.words.push_back(w);
            return more;
        };
        auto noMore = [&](const std::string& r) {
            if (!Trim(r).empty()) throw ScenarioError(number, verb + ": unexpected \"" + Shown(Trim(r)) + "\"");
        };
        auto needText = [&](const std::string& r) {
            if (Trim(r).empty()) throw ScenarioError(number, verb + ": the text is missing");
            a.texts.push_back(Text(r, number));
        };

        if (verb == "version") {
            std::string r = needWord(rest, "the version");
            noMore(r);
            const std::string& v = a.words[0];
            size_t dot = v.find('.');
            bool ok = dot != std::string::npos && dot > 0 && dot + 1 < v.size() &&
                      v.find_first_not_of("0123456789.") == std::string::npos && v.find('.', dot + 1) == std::string::npos;
            // Compared as written: a number of any length is no reason to fail.
            std::string major = ok ? v.substr(0, dot) : "";
            major.erase(0, std::min(major.find_first_not_of('0'), major.size()));
            ok = ok && major.size() <= 2 && !major.empty() && std::stoi(major) >= 9 && std::stoi(major) <= 16;
            if (!ok) throw ScenarioError(number, "version: \"" + Shown(v) + "\" is not a host version from 9.0 to 16.0");
        } else if (verb == "connect" || verb == "connect-late" || verb == "disconnect" || verb == "save" ||
                   verb == "print") {
            noMore(rest);
        } else if (verb == "close") {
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
            std::string r = needWord(rest, "the cell");
            needText(r);
        } else if (verb == "enter") {
            needText(rest);
        } else if (verb == "paste") {
            std::string r = needWord(rest, "the cell");
            if (Trim(r).empty()) throw ScenarioError(number, "paste: the values are missing");
            for (const auto& piece : Split(r, '|', number)) a.texts.push_back(Text(piece, number));
        } else if (verb == "clear" || verb == "select") {
            std::string r = needWord(rest, verb == "clear" ? "the range" : "the cell");
            noMore(r);
        } else if (verb == "edit") {
            std::string r = needWord(rest, "on or off");
            noMore(r);
            if (a.words[0] != "on" && a.words[0] != "off") throw ScenarioError(number, "edit: say \"on\" or \"off\"");
        } else if (verb == "click") {
            std::string r = needWord(rest, "the command word");
            noMore(r);
        } else if (verb == "answer") {
            std::string r = needWord(rest, "the dialog");
            auto steps = Split(r, ';', number);
            // A semicolon at the end is forgiven; an empty step elsewhere is not.
            if (steps.size() > 1 && Trim(steps.back()).empty()) steps.pop_back();
            for (auto& step : steps) {
                std::string s = Trim(step);
                if (s.empty()) throw ScenarioError(number, "answer: a dialog step is empty");
                CheckStep(s, number);
                a.texts.push_back(s);
            }
        } else if (verb == "msgbox") {
            std::string r = needWord(rest, "the answer");
            noMore(r);
            if (BoxAnswer(a.words[0]) == 0)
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
            static const std::set<std::string> types = {"", "bmp", "emf", "gif", "jpg", "png", "tif"};
            if (!types.count(type)) throw ScenarioError(number, "savefile: \"" + Shown(type) + "\" is not a picture type");
            a.texts = {path, type};
        } else if (verb == "dump" || verb == "chartsheet") {
            needText(rest);
        } else if (verb == "setting") {
            std::string r = needWord(rest, "the key");
            if (Trim(r).empty()) throw ScenarioError(number, "setting: the value is missing");
            a.texts.push_back(Text(r, number));
        } else if (verb == "format") {
            // The font styles of the host's cell format: Regular, Italic, Bold, Bold Italic.
            std::string r = needWord(rest, "the range");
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
            std::string r = needWord(rest, "the cell");
            if (Trim(r).empty()) throw ScenarioError(number, "paste-block: the values are missing");
            for (const auto& row : Split(r, '|', number)) {
                std::vector<std::string> columns;
                for (const auto& piece : Split(row, ';', number)) columns.push_back(Text(piece, number));
                a.rows.push_back(std::move(columns));
            }
        } else if (verb == "printer") {
            if (Trim(rest).empty()) throw ScenarioError(number, "printer: the paper sizes are missing");
            for (std::string r = rest; !Trim(r).empty();) {
                auto [w, more] = FirstWord(r);
                if (w.empty() || w.size() > 5 || w.find_first_not_of("0123456789") != std::string::npos)
                    throw ScenarioError(number, "printer: \"" + Shown(w) + "\" is not a paper size number");
                a.words.push_back(w);
                r = more;
            }
        } else if (verb == "shape") {
            std::string r = needWord(rest, "what to do");
            const std::string form = a.words[0];
            if (!ShapeForms().count(form))
                throw ScenarioError(number, "shape: \"" + Shown(form) +
                                                "\" is not one of add, textbox, line, picture, group, ungroup, "
                                                "delete, rename, select");
            if (form == "add") {
                r = needWord(r, "the AutoShape type");
                if (a.words[1].size() > 3 || a.words[1].find_first_not_of("0123456789") != std::string::npos)
                    throw ScenarioError(number, "shape add: \"" + Shown(a.words[1]) + "\" is not an AutoShape type number");
            }
            if (form == "picture") {
                r = needWord(r, "the cell");
                if (Trim(r).empty()) throw ScenarioError(number, "shape picture: the picture file is missing");
                a.texts.push_back(Text(r, number));
                if (a.texts.back().empty()) throw ScenarioError(number, "shape picture: the picture file is missing");
            } else if (form == "add" || form == "textbox" || form == "line") {
                r = needWord(r, "the cell");
                if (form == "line") {
                    r = needWord(r, "the end cell");
                    noMore(r);
                } else if (!Trim(r).empty()) {
                    a.texts.push_back(Text(r, number));
                }
            } else {
                if (Trim(r).empty()) throw ScenarioError(number, "shape " + form + ": the shape name is missing");
                for (const auto& piece : Split(r, '|', number)) {
                    std::string name = Text(piece, number);
                    if (name.empty()) throw ScenarioError(number, "shape " + form + ": a shape name is empty");
                    a.texts.push_back(name);
                }
                size_t want = form == "rename" ? 2 : form == "group" ? 0 : form == "select" ? 0 : 1;
                if (form == "group" && a.texts.size() < 2)
                    throw ScenarioError(number, "shape group: name two shapes or more, separated by |");
                if (want != 0 && a.texts.size() != want)
                    throw ScenarioError(number, form == "rename" ? "shape rename: write OLD NAME | NEW NAME"
                                                                 : "shape " + form + ": name one shape");
            }
        } else {
            throw ScenarioError(number, "unknown action \"" + Shown(verb) + "\"");
        }
        actions.push_back(std::move(a));
    }
    return actions;
}

}  // namespace quillfen::app
