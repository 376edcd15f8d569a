#pragma once

#include "platform/os/DocumentProperties.h"

namespace quillfen::standin {

class Journal;

// The stand-in's document-properties component: real files, read with libgsf.
// Its readers record in the journal each file they cannot open (none given:
// nothing is recorded).
class OleDocumentProperties : public os::DocumentProperties {
public:
    explicit OleDocumentProperties(Journal* journal = nullptr) : journal_(journal) {}
    std::unique_ptr<os::DocumentPropertiesReader> CreateReader() override;

private:
    Journal* journal_;
};

}  // namespace quillfen::standin
