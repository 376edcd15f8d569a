/*
 * Tests workbook-level and sheet-level defined names by defining them with AddName and reading
 * them back through a worksheet's Range. The cases cover name lookup ignoring case, a sheet-scoped
 * name taking precedence over a workbook name, redefinition replacing the earlier range, and cell
 * references taking precedence over names. They also cover names refused because they read as
 * references or hold other characters, and a name whose sheet was deleted. ErrorOf gives the error
 * number a call raised, or 0 when the call succeeds.
 */
#include "standin/Workbook.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/excel/Worksheets.h"
#include "runtime/VbError.h"
#include "standin/Application.h"
#include "standin/Worksheet.h"
#include "support/StandinTest.h"

namespace quillfen {
namespace {

using testing::ErrorOf;

class DefinedNameTest : public testing::StandinTest {
protected:
    standin::Worksheet& Sheet() { return *host().ActiveWorksheet(); }
    standin::Workbook& Book() { return Sheet().Book(); }
};

TEST_F(DefinedNameTest, ASheetRangeTakesANameOfItsWorkbookIgnoringCase) {
    auto second = app().Worksheets().Add();  // now the active sheet
    // Item(2) is taken to be the sheet that existed before the Add; the assertion below guards
    // that it is not the new one.
    auto first = app().Worksheets().Item(2);
    ASSERT_NE(first, second);
    Book().AddName("Flow", first->Range("B2:D4"));
    Book().AddName("Lanes", second->Range("A1:A3"));
    // The same name scoped to each sheet: each sheet resolves its own copy, so "Local" gives E5 on
    // the first sheet and C3 on the second.
    Book().AddName("Local", second->Range("C3"), second);
    Book().AddName("Local", first->Range("E5"), first);
    Book().AddName("Flow2", first->Range("A1"));
    Book().AddName("Flow2", first->Range("Z9"));  // defined again: replaced
    // Each case reads `text` through `sheet`'s Range. A name whose range lies on another sheet
    // must fail with 1004 rather than yield that other sheet's range.
    struct {
        std::shared_ptr<excel::Worksheet> sheet;
        const char* text;
        const char* address;  // nullptr: 1004
    } cases[] = {
        {first, "Flow", "$B$2:$D$4"},  {first, "FLOW", "$B$2:$D$4"}, {first, "flow2", "$Z$9"},
        {first, "Local", "$E$5"},      {second, "local", "$C$3"},    {second, "Lanes", "$A$1:$A$3"},
        {second, "Flow", nullptr},     // refers to another sheet
        {first, "Lanes", nullptr},     {first, "Nowhere", nullptr},  {first, "A1:Q", nullptr},
        {first, "B2:D4", "$B$2:$D$4"},  // references still come first
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.address) {
            EXPECT_EQ(c.sheet->Range(c.text).Address(), c.address);
            // The resolved range must belong to the sheet that asked, not just carry the right
            // address.
            EXPECT_EQ(c.sheet->Range(c.text).Sheet(), c.sheet);
        } else {
            EXPECT_EQ(ErrorOf([&] { c.sheet->Range(c.text); }), 1004);
        }
    }
}

TEST_F(DefinedNameTest, NamesThatReadAsReferencesOrHoldOtherCharactersAreRefused) {
    // Refused: the empty name, texts that read as A1 or R1C1 references (including the lone
    // letters R and c), a leading digit, a space, a hyphen and a dollar sign.
    const char* refused[] = {"", "A1", "xfd10", "R", "c", "R1C1", "r2", "C3", "1Flow", "Flow chart", "Flow-1", "$A"};
    for (const char* name : refused) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ErrorOf([&] { Book().AddName(name, Sheet().Range("A1")); }), 1004);
    }
    // Accepted even though each starts with letters that could begin a reference; each is then
    // readable through Range.
    const char* accepted[] = {"Flow", "_flow", "Flow.Chart", "ABCD1", "RC1X", "Rows"};
    for (const char* name : accepted) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ErrorOf([&] { Book().AddName(name, Sheet().Range("A1")); }), 0);
        EXPECT_EQ(Sheet().Range(name).Address(), "$A$1");
    }
    // A default-constructed Range has nothing to refer to, so it cannot be named.
    EXPECT_EQ(ErrorOf([&] { Book().AddName("Nothing", excel::Range()); }), 1004);
}

TEST_F(DefinedNameTest, ANameOfADeletedSheetRefersToNothing) {
    auto other = app().Worksheets().Add();
    Book().AddName("There", other->Range("B2"));
    EXPECT_EQ(other->Range("There").Address(), "$B$2");
    other->Delete();
    // After the delete, lookup from the remaining sheet no longer finds the name and raises 1004.
    EXPECT_EQ(ErrorOf([&] { Sheet().Range("There"); }), 1004);
}

}  // namespace
}  // namespace quillfen
