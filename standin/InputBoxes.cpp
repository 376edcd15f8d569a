/*
 * Answers input boxes from a queue of scripted answers and journals each box with its type,
 * default and answer. Both public boxes go through Next, which uses up one answer per box;
 * RangeInputBox then turns the answer into a Range through the resolver given at construction.
 */
#include "standin/InputBoxes.h"

#include "runtime/VbError.h"
#include "standin/Journal.h"
#include "standin/ScriptFailure.h"

namespace quillfen::standin {

// The entry is built before the queue is checked, so an unscripted box is still journalled, marked
// unscripted, before the failure is recorded and thrown.
std::optional<std::string> InputBoxes::Next(const std::string& kind, const std::string& prompt,
                                            const std::string& title, const std::string& defaultText) {
    JournalEntry entry{"inputbox", title, prompt, {{"type", kind}, {"default", defaultText}}};
    if (answers_.empty()) {
        std::string why = "input box \"" + title + "\": \"" + prompt + "\" shown but no answer was queued";
        entry.details["answer"] = "unscripted";
        journal_.Add(entry);
        failures_.push_back(why);
        throw ScriptFailure(why);
    }
    auto answer = answers_.front();
    answers_.pop_front();
    // A nullopt answer is the user's cancel and is journalled as cancel.
    entry.details["answer"] = answer ? *answer : "cancel";
    journal_.Add(entry);
    return answer;
}

std::string InputBoxes::InputBox(const std::string& prompt, const std::string& title, const std::string& defaultText) {
    // A cancel comes back as the empty string.
    return Next("text", prompt, title, defaultText).value_or("");
}

excel::Range InputBoxes::RangeInputBox(const std::string& prompt, const std::string& title,
                                       const std::string& defaultText) {
    auto answer = Next("range", prompt, title, defaultText);
    if (!answer) return excel::Range();
    try {
        // Only a VbError from the resolver becomes a ScriptFailure; by then the answer is used up
        // and journalled with its text.
        return resolve_(*answer);
    } catch (const VbError&) {
        // The host's box does not close on a bad reference; a script that
        // gives one has nothing left to do.
        std::string why = "input box \"" + title + "\": \"" + *answer + "\" is not a reference";
        failures_.push_back(why);
        throw ScriptFailure(why);
    }
}

std::vector<std::string> InputBoxes::Leftovers() const {
    std::vector<std::string> out;
    for (const auto& a : answers_) out.push_back("unused input box answer: " + a.value_or("cancel"));
    return out;
}

}  // namespace quillfen::standin
