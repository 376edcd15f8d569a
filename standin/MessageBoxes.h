#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/ui/MessageBoxes.h"

namespace quillfen::standin {

class Journal;

// Message boxes answered from a script, each recorded in the journal. A box
// nobody answered, or an answer the box does not offer, fails the test.
class MessageBoxes : public ui::MessageBoxes {
public:
    MessageBoxes(Journal& journal, std::vector<std::string>& failures) : journal_(journal), failures_(failures) {}

    long MsgBox(const std::string& prompt, long style, const std::string& title) override;

    // The answer (vbOK, vbYes, ...) to the next box; when `expect` is given,
    // that box's title or text must contain it.
    void Queue(long answer, std::string expect = "");
    std::vector<std::string> Leftovers() const;

    static std::string IconName(long style);
    static std::string ButtonsName(long style);
    static std::string AnswerName(long answer);

private:
    struct Answer {
        long answer;
        std::string expect;
    };
    Journal& journal_;
    std::vector<std::string>& failures_;
    std::deque<Answer> answers_;
};

}  // namespace quillfen::standin
