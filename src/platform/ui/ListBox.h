#pragma once

#include <string>

#include "platform/ui/Control.h"

namespace quillfen::ui {

// A standard list box of texts. Sorted and the check-box style are chosen
// when the form is designed, before any item is added: a sorted list puts
// each new item in alphabetical order (letter case ignored, after the items
// equal to it); in the check-box style each item carries a tick, which
// Selected reads and sets. An index outside 0 to ListCount - 1 raises 381.
class ListBox : public Control {
public:
    virtual bool Sorted() const = 0;
    virtual void SetSorted(bool on) = 0;
    virtual bool CheckBoxes() const = 0;
    virtual void SetCheckBoxes(bool on) = 0;

    // A new item is unticked.
    virtual void AddItem(const std::string& text) = 0;
    virtual void Clear() = 0;
    virtual long ListCount() const = 0;
    virtual std::string List(long index) const = 0;
    virtual bool Selected(long index) const = 0;
    virtual void SetSelected(long index, bool on) = 0;

    // The user ticked or unticked the item.
    Event<long> ItemCheck;
};

}  // namespace quillfen::ui
