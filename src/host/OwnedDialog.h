#pragma once

#include <memory>

#include "foundation/MWindows.h"
#include "foundation/Trap.h"
#include "platform/ui/Form.h"

namespace quillfen {

// A command's dialog, owned by the spreadsheet's active workbook window.
// The command declares it before its trapped steps and opens it among them;
// when the command lets it go, after any error of those steps has been
// reported, it is unloaded (errors ignored) and dropped.
template <class Dialog>
class OwnedDialog {
public:
    OwnedDialog() = default;
    ~OwnedDialog() { Close(); }
    OwnedDialog(const OwnedDialog&) = delete;
    OwnedDialog& operator=(const OwnedDialog&) = delete;

    // Makes and loads the dialog and gives it its owner; the caller shows it.
    Dialog& Open() {
        m_Dialog = std::make_unique<Dialog>();
        MWindows::SetExcelAsFormParent(m_Dialog->Form().hWnd(), 1, 2);
        return *m_Dialog;
    }
    // Unloads and drops it as one of the command's steps: an error is the
    // command's to report, and the dialog is left for Close.
    void Unload() {
        m_Dialog->Unload();
        m_Dialog.reset();
    }
    // Unloads and drops it, errors ignored; nothing when none is open.
    void Close() {
        if (m_Dialog) IgnoreErrors([&] { m_Dialog->Unload(); });
        m_Dialog.reset();
    }

private:
    std::unique_ptr<Dialog> m_Dialog;
};

}  // namespace quillfen
