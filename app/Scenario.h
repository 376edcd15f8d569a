#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace quillfen::app {

// A line of a scenario the program cannot read; from Parse, the first of
// them, with every one in All().
class ScenarioError : public std::runtime_error {
public:
    ScenarioError(int line, const std::string& what) : std::runtime_error(what), line_(line), all_{{line, what}} {}
    explicit ScenarioError(std::vector<std::pair<int, std::string>> all)
        : std::runtime_error(all.at(0).second), line_(all.at(0).first), all_(std::move(all)) {}
    int Line() const { return line_; }
    const std::vector<std::pair<int, std::string>>& All() const { return all_; }

private:
    int line_;
    std::vector<std::pair<int, std::string>> all_;
};

// One action of a scenario, as read from its line. `words` holds the words
// before the action's text; `texts` its texts (one, or one per pasted value,
// or one per dialog step, steps kept as written for the dialog driver).
struct Action {
    int line = 0;
    std::string source;  // the line as written
    std::string verb;
    std::vector<std::string> words;
    std::vector<std::string> texts;
    // paste-block: the rows of the block, each with its columns.
    std::vector<std::vector<std::string>> rows;
};

// The scenario language: one action per line, blank lines and lines that
// start with '#' skipped.
class Scenario {
public:
    // Raises ScenarioError naming every malformed line (the byte-order
    // marks at the start are skipped).
    static std::vector<Action> Parse(const std::string& text);

    // A text as a line writes it: the rest of the line with the blanks around
    // it dropped, or a double-quoted text with \" and \\ as escapes.
    static std::string Text(const std::string& written, int line);
    // The pieces between separators outside double quotes, quotes kept.
    static std::vector<std::string> Split(const std::string& written, char separator, int line);

    // What the language accepts, for its reference: each line as its first
    // words ("connect", "shape add", ...) and each dialog step's word.
    static std::vector<std::string> LineForms();
    static std::vector<std::string> StepForms();

    // A written piece as a message shows it: cut to a screen line, its
    // control characters written out (\x00 for a NUL byte).
    static std::string Shown(const std::string& written);
    // Text with its control characters written out, whole; line breaks
    // kept as they are when asked.
    static std::string Visible(const std::string& text, bool lineBreaks = false);

    // The message box answers by name, and their values.
    static long BoxAnswer(const std::string& name);

    // Why a word is not a reference to a cell (cellOnly) or to cells, A1 style,
    // maybe on another sheet ("B3", "B2:D4", "Sheet2!B3"); empty when it is one.
    static std::string ReferenceProblem(const std::string& word, bool cellOnly);

    // A colour written #RRGGBB as the host keeps it (&H00BBGGRR&); -1 when
    // the text is no such colour.
    static long Colour(const std::string& written);
};

}  // namespace quillfen::app
