#include <memory>

#include "standin/Host.h"
#include "standin/Journal.h"
#include "standin/WindowManager.h"
#include "standin/pictures/Clipboard.h"
#include "standin/pictures/FreeImageLibraries.h"
#include "standin/decoding/PictureLoader.h"
#include "standin/ui/CommonDialogs.h"
#include "standin/ui/ControlFactory.h"
#include "standin/ui/DialogHost.h"

namespace quillfen::standin {

namespace {

// Lets a form that outlives its host give back its window safely.
struct HostLink {
    Host* host;
};

}  // namespace

void AttachUiServices(Host& host) {
    // Once this function returns, only the host keeps the link alive, so the weak captures fail to
    // lock after the host releases it.
    auto link = std::make_shared<HostLink>(HostLink{&host});
    std::weak_ptr<HostLink> weak = link;
    host.Own(link);

    // Forms get their windows in the host's window tree, as top-level windows
    // of the add-in's process.
    auto controls = std::make_shared<ControlFactory>();
    controls->SetFaults(&host.Faults());
    controls->SetWindows(
        [weak](const std::string& name) -> long {
            auto l = weak.lock();
            // After the host has gone, a new form gets window handle 0.
            return l ? l->host->Windows().Create("ThunderRT6FormDC", name, WindowManager::kDesktop) : 0;
        },
        [weak](long hwnd) {
            auto l = weak.lock();
            // Skips handles that are already gone, for example ones destroyed along with a parent
            // window.
            if (l && l->host->Windows().Exists(hwnd)) l->host->Windows().Destroy(hwnd);
        });

    auto dialogs = std::make_shared<DialogHost>();
    // Each modal show becomes a "dialog" journal entry whose details carry the form name, owner,
    // events and screen-updating flags; "again" is added only when set.
    dialogs->OnShow([&host](const ModalShow& show) {
        JournalEntry entry{"dialog", show.caption, "", show.frame};
        entry.details["name"] = show.dialog;
        entry.details["owner"] = show.owner;
        entry.details["ownerHwnd"] = std::to_string(show.ownerHwnd);
        entry.details["events"] = show.events ? "True" : "False";
        entry.details["screenUpdating"] = show.screenUpdating ? "True" : "False";
        if (show.again) entry.details["again"] = "True";
        host.Journal().Add(std::move(entry));
    });
    dialogs->OnFailure([&host](const std::string& what) { host.Failures().push_back(what); });

    auto common = std::make_shared<CommonDialogs>();
    common->OnShown([&host](const std::string& kind, const std::string& answer) {
        host.Journal().Add(JournalEntry{kind, "", answer, {}});
    });

    auto clipboard = std::make_shared<Clipboard>();
    clipboard->OnTraffic([&host](const std::string& what) { host.Journal().Add(JournalEntry{"clipboard", "", what, {}}); });

    auto images = std::make_shared<PictureLoader>();
    // A library lives with the dialog that made it, which may outlive the host.
    auto imageLibraries = std::make_shared<FreeImageLibraries>([weak](const std::string& member) {
        if (auto l = weak.lock()) l->host->Faults().Check(member);
    });
    // Each file an image library writes is journalled as a "file" entry carrying its path.
    imageLibraries->OnWritten([weak](const std::string& path) {
        if (auto l = weak.lock()) l->host->Journal().Add(JournalEntry{"file", "", path, {{"path", path}}});
    });

    platform::Services& services = host.Services();
    // The services hold raw pointers; the host's Own calls below keep the objects alive.
    services.controls = controls.get();
    services.dialogs = dialogs.get();
    services.commonDialogs = common.get();
    services.clipboard = clipboard.get();
    services.images = images.get();
    services.imageLibraries = imageLibraries.get();
    host.AddLeftoverCheck([d = dialogs.get()] { return d->Leftovers(); });
    host.AddLeftoverCheck([c = common.get()] { return c->Leftovers(); });
    host.Own(controls);
    host.Own(dialogs);
    host.Own(common);
    host.Own(clipboard);
    host.Own(images);
    host.Own(imageLibraries);
}

}  // namespace quillfen::standin
