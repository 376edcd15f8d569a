/*
 * Declares a shape's fill format, which keeps the shape by reference and owns its two colour
 * formats.
 */
#pragma once

#include "platform/excel/FillFormat.h"
#include "standin/shapes/StandinColorFormat.h"

namespace quillfen::standin {

class StandinFillFormat : public excel::FillFormat {
public:
    explicit StandinFillFormat(StandinShape& shape);

    long Visible() override;
    void SetVisible(long triState) override;
    void Solid() override;
    void TwoColorGradient(long style, long variant) override;
    long Type() override;
    excel::ColorFormat& ForeColor() override;
    excel::ColorFormat& BackColor() override;
    float Transparency() override;
    void SetTransparency(float fraction) override;

private:
    StandinShape& shape_;
    // Built over the same shape, with accessors for the fill's fore and back colours; ForeColor
    // and BackColor hand out references to these.
    StandinColorFormat fore_;
    StandinColorFormat back_;
};

}  // namespace quillfen::standin
