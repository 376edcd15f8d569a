#pragma once

#include "platform/ui/VScrollBar.h"
#include "standin/ui/ControlBase.h"

namespace quillfen::standin {

class VScrollBar : public ControlBase<ui::VScrollBar> {
public:
    using ControlBase::ControlBase;

    const char* Kind() const override { return "scroll bar"; }
    bool Focusable() const override { return true; }

    int Min() const override { return min_; }
    void SetMin(int v) override;
    int Max() const override { return max_; }
    void SetMax(int v) override;
    int Value() const override { return value_; }
    void SetValue(int v) override;
    int SmallChange() const override { return smallChange_; }
    void SetSmallChange(int v) override { smallChange_ = v; }
    int LargeChange() const override { return largeChange_; }
    void SetLargeChange(int v) override { largeChange_ = v; }

    // The user drags the thumb (or clicks the arrows) to this value.
    void UserScrollTo(int v);

private:
    bool InRange(int v) const;

    int min_ = 0, max_ = 32767, value_ = 0, smallChange_ = 1, largeChange_ = 1;
};

}  // namespace quillfen::standin
