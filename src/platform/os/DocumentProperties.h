#pragma once

#include <memory>

#include "platform/os/DocumentPropertiesReader.h"

namespace quillfen::os {

// The document-properties reader component: hands out a fresh reader for
// every file, as the catalogue of flowchart templates needs.
class DocumentProperties {
public:
    virtual ~DocumentProperties() = default;
    virtual std::unique_ptr<DocumentPropertiesReader> CreateReader() = 0;
};

}  // namespace quillfen::os
