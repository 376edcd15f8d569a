#pragma once

#include <memory>

#include "platform/excel/EventConnection.h"
#include "platform/ui/Event.h"

namespace quillfen {

namespace excel {
class Workbook;
}

// Watches the workbook of a running flowcharting run and passes on its
// save, close and print as events of its own, never cancelling them. Its
// creator holds the only reference; letting it go ends the watching.
class CWorkbookEvents : public std::enable_shared_from_this<CWorkbookEvents> {
public:
    CWorkbookEvents() = default;
    ~CWorkbookEvents();
    CWorkbookEvents(const CWorkbookEvents&) = delete;
    CWorkbookEvents& operator=(const CWorkbookEvents&) = delete;

    // Starts watching wb (only it).
    void ActiveWorkbook(std::shared_ptr<excel::Workbook> wb);

    // The creator's reactions connect here; they live as long as the sink.
    ui::Event<> WorkbookBeforeSave;
    ui::Event<> WorkbookBeforeClose;
    ui::Event<> WorkbookBeforePrint;

private:
    void m_Workbook_BeforeClose(bool& Cancel);
    void m_Workbook_BeforePrint(bool& Cancel);
    void m_Workbook_BeforeSave(bool SaveAsUI, bool& Cancel);

    std::shared_ptr<excel::Workbook> m_Workbook;
    excel::EventConnection m_BeforeClose;
    excel::EventConnection m_BeforePrint;
    excel::EventConnection m_BeforeSave;
};

}  // namespace quillfen
