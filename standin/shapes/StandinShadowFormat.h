/*
 * Declares the shadow format a shape hands out; it holds a reference to that shape, which must
 * outlive it, and a colour format aimed at the shadow's colour field.
 */
#pragma once

#include "platform/excel/ShadowFormat.h"
#include "standin/shapes/StandinColorFormat.h"

namespace quillfen::standin {

class StandinShadowFormat : public excel::ShadowFormat {
public:
    explicit StandinShadowFormat(StandinShape& shape);

    long Visible() override;
    void SetVisible(long triState) override;
    excel::ColorFormat& ForeColor() override;
    float OffsetX() override;
    void SetOffsetX(float points) override;
    float OffsetY() override;
    void SetOffsetY(float points) override;
    float Transparency() override;
    void SetTransparency(float fraction) override;

private:
    StandinShape& shape_;
    StandinColorFormat fore_;
};

}  // namespace quillfen::standin
