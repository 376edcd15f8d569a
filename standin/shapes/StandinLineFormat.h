/*
 * Declares a shape's line format, which keeps the shape by reference and owns the colour format
 * for the line's fore colour.
 */
#pragma once

#include "platform/excel/LineFormat.h"
#include "standin/shapes/StandinColorFormat.h"

namespace quillfen::standin {

// ForeColor hands out a reference to fore_, so the colour format lives as long as this line format
// does.
class StandinLineFormat : public excel::LineFormat {
public:
    explicit StandinLineFormat(StandinShape& shape);

    long Visible() override;
    void SetVisible(long triState) override;
    long Style() override;
    void SetStyle(long style) override;
    float Weight() override;
    void SetWeight(float points) override;
    long DashStyle() override;
    void SetDashStyle(long dashStyle) override;
    excel::ColorFormat& ForeColor() override;
    long BeginArrowheadStyle() override;
    void SetBeginArrowheadStyle(long style) override;
    long EndArrowheadStyle() override;
    void SetEndArrowheadStyle(long style) override;
    long EndArrowheadLength() override;
    void SetEndArrowheadLength(long length) override;
    long EndArrowheadWidth() override;
    void SetEndArrowheadWidth(long width) override;

private:
    StandinShape& shape_;
    StandinColorFormat fore_;
};

}  // namespace quillfen::standin
