/*
 * A list box's items, each with its text and its own tick. Items are appended, or placed in
 * case-insensitive order when Sorted is on. Sorted and the check-box style can change only while
 * the list is empty. Index checks raise VbError 381. UserTick simulates a user clicking a check
 * box and raises ItemCheck only when a tick actually changes.
 */
#include "standin/ui/ListBox.h"

#include <algorithm>

#include "runtime/VbError.h"
#include "runtime/VbRules.h"
#include "standin/ScriptFailure.h"

namespace quillfen::standin {

// Valid indexes run from 0 to ListCount - 1.
void ListBox::Check(long index) const {
    if (index < 0 || index >= ListCount()) throw VbError(381, "Invalid property array index");
}

void ListBox::Designing(const char* property) const {
    // Clear empties items_, which allows these properties to be set again.
    if (!items_.empty()) throw VbError(382, std::string("'") + property + "' property cannot be set at run time");
}

void ListBox::SetSorted(bool on) {
    Designing("Sorted");
    sorted_ = on;
}

void ListBox::SetCheckBoxes(bool on) {
    // The check-box flag is reported under the property name "Style".
    Designing("Style");
    checkBoxes_ = on;
}

void ListBox::AddItem(const std::string& text) {
    Fault("AddItem");
    auto at = items_.end();
    if (sorted_) {
        // upper_bound with a strict less-than places the new text after every item that compares
        // equal. Adding "Process" to {"data", "process"} gives {"data", "process", "Process"}.
        at = std::upper_bound(items_.begin(), items_.end(), text, [](const std::string& t, const Item& item) {
            return VbRules::TextCompare(t, item.text) < 0;
        });
    }
    // Each tick is stored with its item, so a ticked item keeps its tick when a later insert
    // shifts it.
    items_.insert(at, Item{text, false});
}

std::string ListBox::List(long index) const {
    // The host answers an empty text for an index past the end.
    if (index < 0 || index >= ListCount()) return "";
    return items_[static_cast<size_t>(index)].text;
}

bool ListBox::Selected(long index) const {
    Check(index);
    return items_[static_cast<size_t>(index)].ticked;
}

void ListBox::SetSelected(long index, bool on) {
    Fault("Selected");
    Check(index);
    items_[static_cast<size_t>(index)].ticked = on;
}

void ListBox::UserTick(const std::string& text, bool on) {
    UserReachAndFocus();
    if (!checkBoxes_) throw ScriptFailure(Label() + " has no check boxes");
    // The match is exact and case-sensitive, and only the first matching item is used.
    for (long i = 0; i < ListCount(); ++i) {
        if (items_[static_cast<size_t>(i)].text != text) continue;
        // ItemCheck gets the item's 0-based index, and only when the tick changes.
        if (items_[static_cast<size_t>(i)].ticked != on) {
            items_[static_cast<size_t>(i)].ticked = on;
            ItemCheck.Raise(i);
        }
        return;
    }
    throw ScriptFailure(Label() + " has no item \"" + text + "\"");
}

}  // namespace quillfen::standin
