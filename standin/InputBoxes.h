#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/InputBoxes.h"

namespace quillfen::standin {

class Journal;

// Input boxes answered from a script and recorded in the journal. A range
// answer is a reference ("B7", "Sheet2!C3", "B2:D4") resolved as the host
// would resolve what the user clicked; an unscripted box fails the test.
class InputBoxes : public ui::InputBoxes {
public:
    using Resolver = std::function<excel::Range(const std::string& reference)>;
    InputBoxes(Journal& journal, std::vector<std::string>& failures, Resolver resolve)
        : journal_(journal), failures_(failures), resolve_(std::move(resolve)) {}

    std::string InputBox(const std::string& prompt, const std::string& title, const std::string& defaultText) override;
    excel::Range RangeInputBox(const std::string& prompt, const std::string& title,
                               const std::string& defaultText) override;

    // nothing: the user cancels.
    void Queue(std::optional<std::string> answer) { answers_.push_back(std::move(answer)); }
    std::vector<std::string> Leftovers() const;

private:
    std::optional<std::string> Next(const std::string& kind, const std::string& prompt, const std::string& title,
                                    const std::string& defaultText);
    Journal& journal_;
    std::vector<std::string>& failures_;
    Resolver resolve_;
    std::deque<std::optional<std::string>> answers_;
};

}  // namespace quillfen::standin
