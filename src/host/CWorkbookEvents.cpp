#include "host/CWorkbookEvents.h"

#include "platform/excel/Workbook.h"

namespace quillfen {

CWorkbookEvents::~CWorkbookEvents() {
    m_BeforeClose.Reset();
    m_BeforePrint.Reset();
    m_BeforeSave.Reset();
    m_Workbook.reset();
}

void CWorkbookEvents::ActiveWorkbook(std::shared_ptr<excel::Workbook> wb) {
    m_BeforeClose.Reset();
    m_BeforePrint.Reset();
    m_BeforeSave.Reset();
    m_Workbook = std::move(wb);
    if (!m_Workbook) return;
    // The handlers hold the sink only weakly: the sink's creator owns it.
    std::weak_ptr<CWorkbookEvents> weak = weak_from_this();
    m_BeforeClose = m_Workbook->OnBeforeClose([weak](bool& Cancel) {
        if (auto self = weak.lock()) self->m_Workbook_BeforeClose(Cancel);
    });
    m_BeforePrint = m_Workbook->OnBeforePrint([weak](bool& Cancel) {
        if (auto self = weak.lock()) self->m_Workbook_BeforePrint(Cancel);
    });
    m_BeforeSave = m_Workbook->OnBeforeSave([weak](bool SaveAsUI, bool& Cancel) {
        if (auto self = weak.lock()) self->m_Workbook_BeforeSave(SaveAsUI, Cancel);
    });
}

// Each handler keeps the sink alive while its event runs: the creator's
// reaction lets go of it from inside the event.
void CWorkbookEvents::m_Workbook_BeforeClose(bool& /*Cancel*/) {
    auto keep = shared_from_this();
    WorkbookBeforeClose.Raise();
}

void CWorkbookEvents::m_Workbook_BeforePrint(bool& /*Cancel*/) {
    auto keep = shared_from_this();
    WorkbookBeforePrint.Raise();
}

void CWorkbookEvents::m_Workbook_BeforeSave(bool /*SaveAsUI*/, bool& /*Cancel*/) {
    auto keep = shared_from_this();
    WorkbookBeforeSave.Raise();
}

}  // namespace quillfen
