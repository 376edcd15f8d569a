#pragma once

#include <string>

#include "platform/excel/Font.h"

namespace quillfen::excel {

// A run of a text frame's characters (1-based start, a length or "to the
// end"), as TextFrame.Characters hands it out.
class Characters {
public:
    virtual ~Characters() = default;
    // The run's text.
    virtual std::string Text() = 0;
    // Replaces the run with the text. Before version 12 the host refuses
    // more than 255 characters at once.
    virtual void SetText(const std::string& text) = 0;
    // Characters in the run.
    virtual long Count() = 0;
    // Puts the text in place of the run (on a run from a start to the end,
    // everything from the start on is replaced).
    virtual void Insert(const std::string& text) = 0;
    virtual void Delete() = 0;
    virtual excel::Font& Font() = 0;
};

}  // namespace quillfen::excel
