#include "standin/templates/OleDocumentPropertiesReader.h"

#include "runtime/VbError.h"
#include "standin/Journal.h"

namespace quillfen::standin {

void OleDocumentPropertiesReader::Open(const std::string& path, bool /*readOnly*/, int /*options*/) {
    // The file is only ever read, so read-only and the open options change
    // nothing here. A second open without a close is refused, as the
    // component does.
    if (file_) throw VbError(vberr::kFileAlreadyOpen, "A document is already open");
    try {
        file_ = TemplateFile::Read(path, false);
    } catch (const VbError& e) {
        if (journal_ != nullptr) journal_->Add(JournalEntry{"template", path, e.Description(), {}});
        throw;
    }
}

const TemplateFile& OleDocumentPropertiesReader::Opened() const {
    if (!file_) throw VbError(vberr::kObjectRequired, "No document is open");
    return *file_;
}

std::string OleDocumentPropertiesReader::Title() const { return Opened().title; }

std::vector<os::DocumentProperty> OleDocumentPropertiesReader::CustomProperties() const {
    return Opened().properties;
}

void OleDocumentPropertiesReader::Close(bool save) {
    if (save && file_) throw VbError(vberr::kPermissionDenied, "The document was opened read-only");
    file_.reset();
}

}  // namespace quillfen::standin
