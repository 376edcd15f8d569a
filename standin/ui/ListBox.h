#pragma once

#include <vector>

#include "platform/ui/ListBox.h"
#include "standin/ui/ControlBase.h"

namespace quillfen::standin {

// Sorting compares as the host's sorted list box does: letter case ignored,
// an item going after those equal to it, so texts that differ only in case
// stay in the order they were added.
class ListBox : public ControlBase<ui::ListBox> {
public:
    using ControlBase::ControlBase;

    const char* Kind() const override { return "list box"; }
    bool Focusable() const override { return true; }

    bool Sorted() const override { return sorted_; }
    void SetSorted(bool on) override;
    bool CheckBoxes() const override { return checkBoxes_; }
    void SetCheckBoxes(bool on) override;

    void AddItem(const std::string& text) override;
    void Clear() override { items_.clear(); }
    long ListCount() const override { return static_cast<long>(items_.size()); }
    std::string List(long index) const override;
    bool Selected(long index) const override;
    void SetSelected(long index, bool on) override;

    // The user clicks the check box of the first item with this text until
    // its tick is as asked.
    void UserTick(const std::string& text, bool on);

private:
    struct Item {
        std::string text;
        bool ticked = false;
    };
    void Check(long index) const;
    // The design-time properties are fixed once the list holds items.
    void Designing(const char* property) const;

    std::vector<Item> items_;
    bool sorted_ = false;
    bool checkBoxes_ = false;
};

}  // namespace quillfen::standin
