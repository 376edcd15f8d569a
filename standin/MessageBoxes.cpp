/*
 * Answers message boxes from a queue of scripted answers and names a style's bits for the journal.
 * MsgBox uses up one answer per box, checks it against the box's expected text and the buttons the
 * style offers, and journals the box with its answer. A box that fails either check is journalled
 * as unscripted, recorded in the failures list and thrown as ScriptFailure.
 */
#include "standin/MessageBoxes.h"

#include <algorithm>

#include "standin/Journal.h"
#include "standin/ScriptFailure.h"

namespace quillfen::standin {

namespace {

// The low three style bits pick the button set; values 0, 6 and 7 fall back to OK alone, as
// ButtonsName does.
std::vector<long> Offered(long style) {
    switch (style & 7) {
        case ui::vbOKCancel: return {ui::vbOK, ui::vbCancel};
        case ui::vbAbortRetryIgnore: return {ui::vbAbort, ui::vbRetry, ui::vbIgnore};
        case ui::vbYesNoCancel: return {ui::vbYes, ui::vbNo, ui::vbCancel};
        case ui::vbYesNo: return {ui::vbYes, ui::vbNo};
        case ui::vbRetryCancel: return {ui::vbRetry, ui::vbCancel};
        default: return {ui::vbOK};
    }
}

}  // namespace

std::string MessageBoxes::IconName(long style) {
    // Bits 4 to 6 hold the icon, so vbYesNo | vbQuestion gives question.
    switch (style & 0x70) {
        case ui::vbCritical: return "critical";
        case ui::vbQuestion: return "question";
        case ui::vbExclamation: return "exclamation";
        case ui::vbInformation: return "information";
        default: return "none";
    }
}

std::string MessageBoxes::ButtonsName(long style) {
    static const char* names[] = {"OK", "OKCancel", "AbortRetryIgnore", "YesNoCancel", "YesNo", "RetryCancel"};
    long b = style & 7;
    // After the mask b is 0 to 7, so 6 and 7 take the OK fallback instead of reading past the
    // table.
    return b <= 5 ? names[b] : "OK";
}

std::string MessageBoxes::AnswerName(long answer) {
    static const char* names[] = {"", "OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No"};
    // Answers index the table from 1, so vbNo (7) gives No; anything outside 1 to 7 gives ?.
    return answer >= 1 && answer <= 7 ? names[answer] : "?";
}

long MessageBoxes::MsgBox(const std::string& prompt, long style, const std::string& title) {
    JournalEntry entry{"msgbox",
                       title,
                       prompt,
                       {{"style", std::to_string(style)}, {"icon", IconName(style)}, {"buttons", ButtonsName(style)}}};
    // fail always throws, so nothing after a call to it runs.
    auto fail = [&](const std::string& why) {
        entry.details["answer"] = "unscripted";
        journal_.Add(entry);
        failures_.push_back(why);
        throw ScriptFailure(why);
    };
    if (answers_.empty()) fail("message box \"" + title + "\": \"" + prompt + "\" shown but no answer was queued");
    // The answer is popped before it is checked, so a rejected answer is used up too.
    Answer a = answers_.front();
    answers_.pop_front();
    // The expect text must appear, case-sensitively, in the title or the prompt; an empty expect
    // matches any box.
    if (!a.expect.empty() && title.find(a.expect) == std::string::npos && prompt.find(a.expect) == std::string::npos)
        fail("message box \"" + title + "\": \"" + prompt + "\" is not the expected one (\"" + a.expect + "\")");
    auto offered = Offered(style);
    if (std::find(offered.begin(), offered.end(), a.answer) == offered.end())
        fail("message box \"" + title + "\" offers no " + AnswerName(a.answer) + " button");
    entry.details["answer"] = AnswerName(a.answer);
    journal_.Add(entry);
    return a.answer;
}

void MessageBoxes::Queue(long answer, std::string expect) { answers_.push_back({answer, std::move(expect)}); }

std::vector<std::string> MessageBoxes::Leftovers() const {
    std::vector<std::string> out;
    for (const auto& a : answers_)
        out.push_back("unused message box answer " + AnswerName(a.answer) +
                      (a.expect.empty() ? "" : " (for \"" + a.expect + "\")"));
    return out;
}

}  // namespace quillfen::standin
