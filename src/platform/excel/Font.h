#pragma once

#include <string>

namespace quillfen::excel {

// A font of text: a shape's characters (and of cells, for whoever needs it).
class Font {
public:
    virtual ~Font() = default;
    virtual std::string Name() = 0;
    // Raises when the host refuses the name.
    virtual void SetName(const std::string& name) = 0;
    virtual float Size() = 0;  // points
    virtual void SetSize(float points) = 0;
    virtual bool Bold() = 0;
    virtual void SetBold(bool bold) = 0;
    virtual bool Italic() = 0;
    virtual void SetItalic(bool italic) = 0;
    virtual long Color() = 0;  // RGB
    virtual void SetColor(long rgb) = 0;
};

}  // namespace quillfen::excel
