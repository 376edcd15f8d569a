#include "standin/ui/DialogHost.h"

#include <algorithm>

#include "platform/Platform.h"
#include "platform/excel/Application.h"
#include "platform/os/WindowManager.h"
#include "runtime/VbError.h"
#include "standin/ScriptFailure.h"
#include "standin/ui/Form.h"
#include "standin/ui/UserDriver.h"

namespace quillfen::standin {

namespace {

// The owner the window tree holds for the form ("" and 0 when none is known).
void OwnerFromWindows(const Form& form, ModalShow& show) {
    os::WindowManager* windows = platform::Current().windows;
    if (windows == nullptr) return;
    try {
        show.ownerHwnd = windows->Owner(form.hWnd());
        if (show.ownerHwnd != 0) show.owner = windows->ClassName(show.ownerHwnd);
    } catch (const VbError&) {
        show.ownerHwnd = 0;
        show.owner.clear();
    }
}

}  // namespace

void DialogHost::Fail(const std::string& what) {
    if (onFailure_) onFailure_(what);
    throw ScriptFailure(what);
}

void DialogHost::ShowModal(ui::Form& form, ui::Form* owner) {
    auto* f = dynamic_cast<Form*>(&form);
    if (f == nullptr) throw VbError(vberr::kObjectRequired, "Object required");
    if (f->Visible()) throw VbError(400, "Form already displayed; can't show modally");

    ModalShow show;
    show.dialog = f->Name();
    show.caption = f->Caption();
    show.frame = f->FrameDetails();
    show.depth = static_cast<int>(running_.size()) + 1;
    if (owner != nullptr) {
        show.ownerHwnd = owner->hWnd();
        show.owner = owner->Name();
        f->SetOwnerHwnd(owner->hWnd());
        if (os::WindowManager* windows = platform::Current().windows) {
            try {
                windows->SetOwner(f->hWnd(), owner->hWnd());
            } catch (const VbError&) {
                // A window tree that does not know the stand-in's forms keeps no owner.
            }
        }
    } else {
        OwnerFromWindows(*f, show);
    }
    if (excel::Application* app = platform::Current().application) {
        show.events = app->EnableEvents();
        show.screenUpdating = app->ScreenUpdating();
    }

    // Hidden from one of its own handlers and shown again: the same session goes on.
    if (std::find(running_.begin(), running_.end(), f) != running_.end()) {
        show.again = true;
        shows_.push_back(show);
        if (onShow_) onShow_(shows_.back());
        f->ShowForUser();
        return;
    }

    auto queued = scripts_.find(f->Name());
    if (queued == scripts_.end() || queued->second.empty())
        Fail(f->Name() + " was shown but no answer was queued for it");
    Script script = std::move(queued->second.front());
    queued->second.pop_front();

    shows_.push_back(show);
    if (onShow_) onShow_(shows_.back());
    running_.push_back(f);
    struct Leave {
        std::vector<Form*>& running;
        ~Leave() { running.pop_back(); }
    } leave{running_};
    f->ShowForUser();
    UserDriver user(*f, pictureNames_);
    try {
        script(user);
    } catch (...) {
        // Whatever went wrong, the test goes on without a dialog left on screen.
        f->Hide();
        throw;
    }
    if (f->Visible()) {
        f->Hide();
        Fail("the answer for " + f->Name() + " left it open");
    }
    // The owner repaints once the dialog above it is gone.
    if (owner != nullptr && owner->Visible()) owner->Refresh();
}

namespace {

// A step's failure, already saying which step it was: a step that opens a
// dialog whose own step fails passes that one on as it is.
class StepFailure : public ScriptFailure {
public:
    using ScriptFailure::ScriptFailure;
};

// A step as a message quotes it: a long one is cut, on a character boundary.
// Appended to a string of its own: GCC's optimiser takes a quote put before a
// temporary ("\"" + step.substr(...)) for an overlapping copy (-Wrestrict).
std::string Quoted(const std::string& step) {
    constexpr size_t kMost = 60;
    size_t cut = step.size();
    if (cut > kMost) {
        cut = kMost;
        while (cut > 0 && (static_cast<unsigned char>(step[cut]) & 0xC0) == 0x80) --cut;
    }
    std::string quoted;
    quoted.reserve(cut + 5);
    quoted += '"';
    quoted.append(step, 0, cut);
    if (cut < step.size()) quoted += "...";
    quoted += '"';
    return quoted;
}

}  // namespace

void DialogHost::QueueSteps(const std::string& dialog, std::vector<std::string> steps, int line) {
    Queue(dialog, [steps = std::move(steps), line](UserDriver& user) {
        for (size_t i = 0; i < steps.size(); ++i) {
            const std::string where =
                "dialog step " + Quoted(steps[i]) + (line > 0 ? " (answer on line " + std::to_string(line) + ")" : "");
            Form& form = user.GetForm();
            // Every step acts on the shown dialog: one after the step that closed it has nothing to act on.
            if (i > 0 && !form.Visible())
                throw StepFailure(where + ": " + form.Name() + " is not shown; the step before, " +
                                  Quoted(steps[i - 1]) + ", closed it");
            try {
                user.Run(steps[i]);
            } catch (const StepFailure&) {
                throw;
            } catch (const ScriptFailure& f) {
                throw StepFailure(where + ": " + f.what());
            }
        }
    });
}

std::vector<std::string> DialogHost::Leftovers() const {
    std::vector<std::string> out;
    for (const auto& [name, queue] : scripts_)
        for (size_t i = 0; i < queue.size(); ++i) out.push_back("an unused answer for " + name);
    return out;
}

}  // namespace quillfen::standin
