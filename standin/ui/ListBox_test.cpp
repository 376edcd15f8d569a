#include "standin/ui/ListBox.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "standin/ScriptFailure.h"
#include "standin/ui/ControlFactory.h"
#include "standin/ui/Form.h"
#include "standin/ui/UserDriver.h"
#include "support/StandinTest.h"

namespace quillfen::standin {
namespace {

using testing::ErrorOf;

class ListBoxTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so owned_ exists before form_ binds to it. form_ is
    // valid only while owned_ holds the form.
    ListBoxTest() : owned_(factory_.NewForm("frmTest")), form_(dynamic_cast<Form&>(*owned_)) {}

    // Reads every text through List, index 0 to ListCount - 1.
    std::vector<std::string> Items(const ui::ListBox& list) {
        std::vector<std::string> items;
        for (long i = 0; i < list.ListCount(); ++i) items.push_back(list.List(i));
        return items;
    }

    ControlFactory factory_;
    std::unique_ptr<ui::Form> owned_;
    Form& form_;
};

TEST_F(ListBoxTest, ASortedListIgnoresCaseAndKeepsEqualTextsInTheirOrder) {
    ui::ListBox& sorted = factory_.NewListBox(form_, "lstSorted");
    sorted.SetSorted(true);
    ui::ListBox& plain = factory_.NewListBox(form_, "lstPlain");
    // The empty text sorts first, and "process" and "Process" compare equal.
    for (const char* t : {"process", "Decision", "", "Process", "data", "Flow Line"}) {
        sorted.AddItem(t);
        plain.AddItem(t);
    }
    // "process" stays ahead of "Process" because it was added first.
    EXPECT_EQ(Items(sorted), (std::vector<std::string>{"", "data", "Decision", "Flow Line", "process", "Process"}));
    EXPECT_EQ(Items(plain), (std::vector<std::string>{"process", "Decision", "", "Process", "data", "Flow Line"}));
}

TEST_F(ListBoxTest, TicksBelongToTheirItemsAndIndexesOutsideTheListRaise) {
    ui::ListBox& list = factory_.NewListBox(form_, "lstFilter");
    list.SetSorted(true);
    list.SetCheckBoxes(true);
    list.AddItem("Line");
    list.SetSelected(0, true);
    list.AddItem("Decision");  // goes before the ticked item, which keeps its tick
    EXPECT_FALSE(list.Selected(0));
    EXPECT_TRUE(list.Selected(1));
    // With two items, index 2 is one past the end.
    EXPECT_EQ(ErrorOf([&] { list.Selected(2); }), 381);
    EXPECT_EQ(ErrorOf([&] { list.SetSelected(-1, true); }), 381);
    // List answers an empty text where Selected raises.
    EXPECT_EQ(list.List(5), "");
    // Sorting and the check-box style are fixed once there are items.
    EXPECT_EQ(ErrorOf([&] { list.SetSorted(false); }), 382);
    list.Clear();
    EXPECT_EQ(list.ListCount(), 0);
    // After Clear the same call raises nothing, and ErrorOf gives 0.
    EXPECT_EQ(ErrorOf([&] { list.SetSorted(false); }), 0);
}

TEST_F(ListBoxTest, TheUserTicksItemsByTextThroughTheDriver) {
    ui::ListBox& list = factory_.NewListBox(form_, "lstFilter");
    list.SetCheckBoxes(true);
    list.AddItem("Process");
    list.AddItem("Line");
    std::vector<long> seen;
    list.ItemCheck.Connect([&](long i) { seen.push_back(i); });
    form_.ShowForUser();
    UserDriver user(form_);
    user.Run("check lstFilter Line");
    user.Run("check lstFilter Line");  // already ticked: no click
    EXPECT_TRUE(list.Selected(1));
    // The item text may be quoted in a script line.
    user.Run("uncheck lstFilter \"Line\"");
    EXPECT_FALSE(list.Selected(1));
    // Only the two real changes are seen, both at index 1.
    EXPECT_EQ(seen, (std::vector<long>{1, 1}));
    // There is no item with the text "Decision".
    EXPECT_THROW(user.Run("check lstFilter Decision"), ScriptFailure);
    ui::ListBox& plain = factory_.NewListBox(form_, "lstPlain");
    plain.AddItem("Line");
    // lstPlain has no check boxes, so the tick fails.
    EXPECT_THROW(user.Check("lstPlain", "Line"), ScriptFailure);
    list.SetVisible(false);
    // Once the list is hidden, even an existing item cannot be ticked.
    EXPECT_THROW(user.Check("lstFilter", "Process"), ScriptFailure);
}

}  // namespace
}  // namespace quillfen::standin
