#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/CommonDialogs.h"

namespace quillfen::standin {

// A scripted answer to a save-file dialog: the path the user enters (empty:
// Save with the name the dialog shows) and the file type picked ("png",
// "jpg" ...; empty keeps the type the add-in proposed).
struct SaveFileAnswer {
    std::string path;
    std::string type;
};

// Where a save-file dialog opened and the name its name box showed.
struct SaveFileView {
    std::string folder;
    std::string name;
};

// The font, colour and save-file dialogs, answered from queued answers (none:
// the user cancels). Every request is kept so that tests can check what the
// add-in asked for. A dialog without a queued answer fails loudly.
class CommonDialogs : public ui::CommonDialogs {
public:
    std::optional<ui::FontChoice> ChooseFont(const ui::FontRequest& request) override;
    std::optional<long> ChooseColor(const ui::ColorRequest& request) override;
    std::optional<ui::SaveFileChoice> ChooseSaveFile(const ui::SaveFileRequest& request) override;

    void QueueFont(std::optional<ui::FontChoice> answer) { fonts_.push_back(std::move(answer)); }
    void QueueColor(std::optional<long> answer) { colors_.push_back(answer); }
    void QueueSaveFile(std::optional<SaveFileAnswer> answer) { saves_.push_back(std::move(answer)); }

    const std::vector<ui::FontRequest>& FontRequests() const { return fontRequests_; }
    const std::vector<ui::ColorRequest>& ColorRequests() const { return colorRequests_; }
    const std::vector<ui::SaveFileRequest>& SaveRequests() const { return saveRequests_; }
    // What each save dialog showed, in the order of SaveRequests().
    const std::vector<SaveFileView>& SaveViews() const { return saveViews_; }
    // Paths for which the save dialog asked its own overwrite question.
    const std::vector<std::string>& OverwriteQuestions() const { return overwriteQuestions_; }

    // Told of each dialog shown: its kind ("font", "colour", "savefile") and
    // what the user answered ("cancel", or the choice).
    void OnShown(std::function<void(const std::string&, const std::string&)> listener) {
        onShown_ = std::move(listener);
    }

    // Answers queued and never asked for.
    std::vector<std::string> Leftovers() const;

private:
    std::deque<std::optional<ui::FontChoice>> fonts_;
    std::deque<std::optional<long>> colors_;
    std::deque<std::optional<SaveFileAnswer>> saves_;
    std::vector<ui::FontRequest> fontRequests_;
    std::vector<ui::ColorRequest> colorRequests_;
    std::vector<ui::SaveFileRequest> saveRequests_;
    std::vector<SaveFileView> saveViews_;
    std::vector<std::string> overwriteQuestions_;
    std::function<void(const std::string&, const std::string&)> onShown_;
};

}  // namespace quillfen::standin
