#pragma once

#include <optional>

#include "platform/os/DocumentPropertiesReader.h"
#include "standin/templates/TemplateFile.h"

namespace quillfen::standin {

class Journal;

// Reads the property sets of a real compound file through libgsf. A file it
// cannot open is recorded in the journal, when it has one: a "template"
// entry with the file's path as its title and the reason as its text. The
// template list leaves such a file out without a word to the user, so the
// journal is where a scenario sees which one and why.
class OleDocumentPropertiesReader : public os::DocumentPropertiesReader {
public:
    explicit OleDocumentPropertiesReader(Journal* journal = nullptr) : journal_(journal) {}
    void Open(const std::string& path, bool readOnly, int options) override;
    std::string Title() const override;
    std::vector<os::DocumentProperty> CustomProperties() const override;
    void Close(bool save) override;

private:
    const TemplateFile& Opened() const;
    Journal* journal_;
    std::optional<TemplateFile> file_;
};

}  // namespace quillfen::standin
