#pragma once

#include "platform/excel/TextFrame.h"
#include "standin/shapes/StandinFont.h"

namespace quillfen::standin {

class StandinShape;

class StandinTextFrame : public excel::TextFrame {
public:
    explicit StandinTextFrame(StandinShape& shape) : shape_(shape), font_(shape) {}

    std::shared_ptr<excel::Characters> Characters(long start, long length) override;
    long HorizontalAlignment() override;
    void SetHorizontalAlignment(long alignment) override;
    long VerticalAlignment() override;
    void SetVerticalAlignment(long alignment) override;
    long ReadingOrder() override;
    void SetReadingOrder(long order) override;
    long Orientation() override;
    void SetOrientation(long orientation) override;
    bool AutoMargins() override;
    void SetAutoMargins(bool on) override;
    float MarginLeft() override;
    void SetMarginLeft(float points) override;
    float MarginRight() override;
    void SetMarginRight(float points) override;
    float MarginTop() override;
    void SetMarginTop(float points) override;
    float MarginBottom() override;
    void SetMarginBottom(float points) override;
    bool AutoSize() override;
    void SetAutoSize(bool on) override;

    // Returns the frame's own font member, the same object on every call.
    StandinFont& FontOf() { return font_; }

private:
    // Takes a reference to the margin field to change and the qualified member name, which serves
    // both for Use and for the property named in the error.
    void SetMargin(float& margin, float points, const char* member);

    StandinShape& shape_;
    StandinFont font_;
};

}  // namespace quillfen::standin
