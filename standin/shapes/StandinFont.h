#pragma once

#include "platform/excel/Font.h"

namespace quillfen::standin {

class StandinShape;

// The font of a shape's text. The stand-in keeps one font per text frame:
// a run's font is the frame's (the add-in formats whole texts only).
class StandinFont : public excel::Font {
public:
    explicit StandinFont(StandinShape& shape) : shape_(shape) {}

    std::string Name() override;
    void SetName(const std::string& name) override;
    float Size() override;
    void SetSize(float points) override;
    bool Bold() override;
    void SetBold(bool bold) override;
    bool Italic() override;
    void SetItalic(bool italic) override;
    long Color() override;
    void SetColor(long rgb) override;

private:
    StandinShape& shape_;
};

}  // namespace quillfen::standin
