/*
 * Stands in for the OS shell. ShellExecute requests are journalled and answered with a fixed
 * value, and each folder browse pops the next queued answer, where an empty optional means cancel.
 * Answers still queued at the end are reported by Leftovers.
 */
#include "standin/Shell.h"

#include "standin/Journal.h"
#include "standin/ScriptFailure.h"

namespace quillfen::standin {

long Shell::ShellExecute(os::Hwnd owner, const std::string& operation, const std::string& file) {
    journal_.Add({"shell", "", file, {{"operation", operation}, {"owner", std::to_string(owner)}}});
    return 42;
}

std::optional<std::string> Shell::BrowseForFolder(os::Hwnd owner, const std::string& title, long flags) {
    // A browse with nothing queued throws ScriptFailure naming the dialog's title.
    if (folders_.empty()) throw ScriptFailure("folder browser \"" + title + "\" shown but no answer was queued");
    auto answer = folders_.front();
    folders_.pop_front();
    journal_.Add({"folder",
                  title,
                  answer.value_or(""),
                  {{"owner", std::to_string(owner)}, {"flags", std::to_string(flags)},
                   {"answer", answer ? *answer : "cancel"}}});
    return answer;
}

std::vector<std::string> Shell::Leftovers() const {
    std::vector<std::string> out;
    for (const auto& f : folders_) out.push_back("unused folder answer: " + f.value_or("cancel"));
    return out;
}

}  // namespace quillfen::standin
