/*
 * Each call makes a fresh reader that shares the component's journal pointer, which may be null.
 */
#include "standin/templates/OleDocumentProperties.h"

#include "standin/templates/OleDocumentPropertiesReader.h"

namespace quillfen::standin {

std::unique_ptr<os::DocumentPropertiesReader> OleDocumentProperties::CreateReader() {
    return std::make_unique<OleDocumentPropertiesReader>(journal_);
}

}  // namespace quillfen::standin
