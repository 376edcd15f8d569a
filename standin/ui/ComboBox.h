/*
 * Holds the items of a combo box as text with attached numbers, and the selected position, where
 * -1 means nothing is chosen. Reads past the end answer empty text from List, but raise an error
 * from ItemData.
 */
#pragma once

#include <vector>

#include "platform/ui/ComboBox.h"
#include "standin/ui/ControlBase.h"

namespace quillfen::standin {

class ComboBox : public ControlBase<ui::ComboBox> {
public:
    using ControlBase::ControlBase;

    const char* Kind() const override { return "combo box"; }
    bool Focusable() const override { return true; }

    void AddItem(const std::string& text, long index = -1) override;
    void RemoveItem(long index) override;
    void Clear() override;
    long ListCount() const override { return static_cast<long>(items_.size()); }
    std::string List(long index) const override;
    long ItemData(long index) const override;
    void SetItemData(long index, long data) override;
    long ListIndex() const override { return listIndex_; }
    void SetListIndex(long index) override;
    // With nothing selected, the text is empty.
    std::string Text() const override { return listIndex_ < 0 ? "" : items_[listIndex_].text; }

    // The user opens the list and picks the first item with this text.
    void UserChoose(const std::string& text);

private:
    struct Item {
        std::string text;
        long data = 0;
    };
    void Check(long index) const;

    std::vector<Item> items_;
    // This stays either -1 or a valid position, because every edit to the items adjusts it.
    long listIndex_ = -1;
};

}  // namespace quillfen::standin
