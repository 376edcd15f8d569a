#pragma once

#include <memory>

#include "platform/excel/Characters.h"

namespace quillfen::excel {

// A shape's first-generation text frame.
class TextFrame {
public:
    static constexpr long kToEnd = -1;

    virtual ~TextFrame() = default;
    // Characters() is all of them, Characters(start) from start to the end.
    virtual std::shared_ptr<excel::Characters> Characters(long start = 1, long length = kToEnd) = 0;

    virtual long HorizontalAlignment() = 0;  // XlHAlign
    virtual void SetHorizontalAlignment(long alignment) = 0;
    virtual long VerticalAlignment() = 0;  // XlVAlign
    virtual void SetVerticalAlignment(long alignment) = 0;
    virtual long ReadingOrder() = 0;  // XlReadingOrder
    virtual void SetReadingOrder(long order) = 0;
    virtual long Orientation() = 0;  // MsoTextOrientation
    virtual void SetOrientation(long orientation) = 0;

    // Automatic margins are 7.2 points left and right, 3.6 top and bottom;
    // setting a margin turns them off.
    virtual bool AutoMargins() = 0;
    virtual void SetAutoMargins(bool on) = 0;
    virtual float MarginLeft() = 0;
    virtual void SetMarginLeft(float points) = 0;
    virtual float MarginRight() = 0;
    virtual void SetMarginRight(float points) = 0;
    virtual float MarginTop() = 0;
    virtual void SetMarginTop(float points) = 0;
    virtual float MarginBottom() = 0;
    virtual void SetMarginBottom(float points) = 0;

    // True: the shape is sized to its text (and refitted while on).
    virtual bool AutoSize() = 0;
    virtual void SetAutoSize(bool on) = 0;
};

}  // namespace quillfen::excel
