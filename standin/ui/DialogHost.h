#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/DialogHost.h"

namespace quillfen::standin {

class Form;
class UserDriver;

// One modal show, as the host saw it at that moment.
struct ModalShow {
    std::string dialog;
    std::string caption;
    long ownerHwnd = 0;
    // The owning dialog's name, or the owner window's class ("" for none).
    std::string owner;
    bool events = false;
    bool screenUpdating = false;
    // Shown again by the dialog itself within its running session.
    bool again = false;
    // Nesting depth: 1 for a dialog opened by the add-in, 2 for one opened from it ...
    int depth = 1;
    // The window's frame: border, boxes, taskbar, start position (Form::FrameDetails).
    std::map<std::string, std::string> frame;
};

// Runs the add-in's modal dialogs from scripts queued per dialog name. A
// script acts only as a user would and must leave its dialog hidden; a
// dialog that hides itself and shows itself again from one of its handlers
// stays in the same session (and script). A dialog shown with no script
// queued fails loudly, as does a script that leaves its dialog open.
class DialogHost : public ui::DialogHost {
public:
    using Script = std::function<void(UserDriver&)>;

    void ShowModal(ui::Form& form, ui::Form* owner = nullptr) override;

    void Queue(const std::string& dialog, Script script) { scripts_[dialog].push_back(std::move(script)); }
    // A script of steps as a scenario writes them ("set txtCell C3", "click
    // cmdOK"), written on `line` of the scenario (0: not said). A step that
    // fails names itself and that line, and a step after the one that closed
    // the dialog fails naming that one.
    void QueueSteps(const std::string& dialog, std::vector<std::string> steps, int line = 0);
    const std::vector<ModalShow>& Shows() const { return shows_; }
    // Scripts queued and never run.
    std::vector<std::string> Leftovers() const;
    // The dialogs that are running now, innermost last.
    const std::vector<Form*>& Running() const { return running_; }

    // How scripts name the pictures of lists that have no text (see UserDriver).
    void SetPictureNames(std::function<std::string(const std::string&)> names) { pictureNames_ = std::move(names); }

    void OnShow(std::function<void(const ModalShow&)> listener) { onShow_ = std::move(listener); }
    void OnFailure(std::function<void(const std::string&)> listener) { onFailure_ = std::move(listener); }

private:
    [[noreturn]] void Fail(const std::string& what);

    std::map<std::string, std::deque<Script>> scripts_;
    std::vector<ModalShow> shows_;
    std::vector<Form*> running_;
    std::function<void(const ModalShow&)> onShow_;
    std::function<void(const std::string&)> onFailure_;
    std::function<std::string(const std::string&)> pictureNames_;
};

}  // namespace quillfen::standin
