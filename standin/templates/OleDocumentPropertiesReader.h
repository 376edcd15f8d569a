#pragma once

#include <optional>

#include "platform/os/DocumentPropertiesReader.h"
#include "standin/templates/TemplateFile.h"

namespace quillfen::standin {

// Reads the property sets of a real compound file through libgsf.
class OleDocumentPropertiesReader : public os::DocumentPropertiesReader {
public:
    void Open(const std::string& path, bool readOnly, int options) override;
    std::string Title() const override;
    std::vector<os::DocumentProperty> CustomProperties() const override;
    void Close(bool save) override;

private:
    const TemplateFile& Opened() const;
    std::optional<TemplateFile> file_;
};

}  // namespace quillfen::standin
