#pragma once

#include "platform/os/DocumentProperties.h"

namespace quillfen::standin {

// The stand-in's document-properties component: real files, read with libgsf.
class OleDocumentProperties : public os::DocumentProperties {
public:
    std::unique_ptr<os::DocumentPropertiesReader> CreateReader() override;
};

}  // namespace quillfen::standin
