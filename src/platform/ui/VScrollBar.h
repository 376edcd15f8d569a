#pragma once

#include "platform/ui/Control.h"

namespace quillfen::ui {

// A vertical scroll bar. Setting Value in code raises Change when it changes;
// a value outside Min to Max raises error 380.
class VScrollBar : public Control {
public:
    virtual int Min() const = 0;
    virtual void SetMin(int v) = 0;
    virtual int Max() const = 0;
    virtual void SetMax(int v) = 0;
    virtual int Value() const = 0;
    virtual void SetValue(int v) = 0;
    virtual int SmallChange() const = 0;
    virtual void SetSmallChange(int v) = 0;
    virtual int LargeChange() const = 0;
    virtual void SetLargeChange(int v) = 0;

    Event<> Change;
};

}  // namespace quillfen::ui
