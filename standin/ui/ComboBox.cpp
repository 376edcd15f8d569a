/*
 * Keeps the list items, each with a number attached, and a selected position where -1 means none.
 * Inserting or removing items shifts the position so that it stays on the same item. Click is
 * raised only through SetListIndex, and only when the position really changes.
 */
#include "standin/ui/ComboBox.h"

#include "runtime/VbError.h"
#include "standin/ScriptFailure.h"

namespace quillfen::standin {

// Valid positions run from 0 to ListCount()-1. Anything else raises 381.
void ComboBox::Check(long index) const {
    if (index < 0 || index >= ListCount()) throw VbError(381, "Invalid property array index");
}

void ComboBox::AddItem(const std::string& text, long index) {
    Fault("AddItem");
    // Accepts -1 for appending, or a position up to ListCount(). With 3 items, 3 appends and 4
    // raises.
    if (index < -1 || index > ListCount()) throw VbError(vberr::kInvalidProcedureCall, "Invalid procedure call or argument");
    if (index == -1) {
        items_.push_back({text});
        return;
    }
    items_.insert(items_.begin() + index, Item{text});
    // With item 2 selected, inserting at 1 moves the selection to 3. No Click is raised because
    // the chosen item is the same.
    if (listIndex_ >= index) ++listIndex_;
}

void ComboBox::RemoveItem(long index) {
    Check(index);
    items_.erase(items_.begin() + index);
    // Removing the selected item clears the selection without raising Click.
    if (listIndex_ == index) listIndex_ = -1;
    else if (listIndex_ > index) --listIndex_;
}

void ComboBox::Clear() {
    items_.clear();
    listIndex_ = -1;
}

std::string ComboBox::List(long index) const {
    // The host answers an empty text for an index past the end.
    if (index < 0 || index >= ListCount()) return "";
    return items_[index].text;
}

long ComboBox::ItemData(long index) const {
    Check(index);
    return items_[index].data;
}

void ComboBox::SetItemData(long index, long data) {
    Check(index);
    items_[index].data = data;
}

void ComboBox::SetListIndex(long index) {
    if (index < -1 || index >= ListCount()) throw VbError(380, "Invalid property value");
    // Setting the current position again leaves it unchanged and raises no event.
    if (index == listIndex_) return;
    listIndex_ = index;
    Click.Raise();
}

void ComboBox::UserChoose(const std::string& text) {
    UserReachAndFocus();
    for (long i = 0; i < ListCount(); ++i) {
        if (items_[i].text == text) {
            SetListIndex(i);
            return;
        }
    }
    // A missing item is a fault in the test script, not an error the add-in could trap.
    throw ScriptFailure(Label() + " has no item \"" + text + "\"");
}

}  // namespace quillfen::standin
