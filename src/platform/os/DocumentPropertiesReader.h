#pragma once

#include <string>
#include <variant>
#include <vector>

namespace quillfen::os {

// A property value as the file holds it: text or a number (Boolean values
// count as numbers in the host's automation, but are kept apart here so a
// caller can show them as the host would).
using DocumentPropertyValue = std::variant<std::string, long, double, bool>;

struct DocumentProperty {
    std::string name;
    DocumentPropertyValue value;
};

// Reads the descriptive properties of one OLE compound file: the summary
// title and the user-defined (custom) properties. One instance per file.
class DocumentPropertiesReader {
public:
    virtual ~DocumentPropertiesReader() = default;

    // Opens the file. Raises when the file is missing or is not a readable
    // compound file with well-formed property sets; the properties are read
    // here, so that the reads below cannot fail on a file that opened.
    // `options` is the caller's open option; 2 asks for read-only access even
    // where write access would be granted.
    virtual void Open(const std::string& path, bool readOnly, int options) = 0;

    // The summary title; empty when the file has none. Raises when not open.
    virtual std::string Title() const = 0;

    // The custom properties in the order the file stores them. Names are kept
    // exactly as written (callers compare them case-sensitively). Raises when
    // not open.
    virtual std::vector<DocumentProperty> CustomProperties() const = 0;

    // Closes the file. Saving is refused: the reader never writes.
    virtual void Close(bool save) = 0;
};

// The value as text, converted as the host's CStr does.
std::string DocumentPropertyText(const DocumentPropertyValue& value);

}  // namespace quillfen::os
