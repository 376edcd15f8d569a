#pragma once

#include <string>

#include "platform/ui/Control.h"

namespace quillfen::ui {

// A drop-down list. Setting ListIndex in code raises Click when it changes;
// an index outside -1 to ListCount - 1 raises error 380.
class ComboBox : public Control {
public:
    // Adds an item at the end, or before the item at index.
    virtual void AddItem(const std::string& text, long index = -1) = 0;
    virtual void RemoveItem(long index) = 0;
    virtual void Clear() = 0;
    virtual long ListCount() const = 0;
    virtual std::string List(long index) const = 0;
    virtual long ItemData(long index) const = 0;
    virtual void SetItemData(long index, long data) = 0;
    virtual long ListIndex() const = 0;
    virtual void SetListIndex(long index) = 0;
    // The text of the chosen item ("" when none).
    virtual std::string Text() const = 0;

    Event<> Click;
};

}  // namespace quillfen::ui
