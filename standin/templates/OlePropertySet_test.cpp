/*
 * Tests of OlePropertySet: round trips through Serialize and Parse, hand-built streams in code
 * pages 1252 and 1200, and damaged streams that Parse must refuse with a VbError. Builder and the
 * section helpers lay bytes out as the reader expects them, little-endian and padded to four, so a
 * test can change one field and see the effect.
 */
#include "standin/templates/OlePropertySet.h"

#include <gtest/gtest.h>

#include <cstring>

#include "runtime/VbError.h"

namespace quillfen::standin {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Ids start at 2 because 0 and 1 are the dictionary and the code page. The empty document section
// comes first, so the user-defined section is the second head, whose offset field the
// hostile-count test reads at byte 64.
OlePropertySet UserDefined(std::vector<os::DocumentProperty> props) {
    OlePropertySet set;
    set.sections.push_back({OlePropertySet::kDocumentSummaryInformation, {}});
    OlePropertySet::Section custom{OlePropertySet::kUserDefinedProperties, {}};
    std::uint32_t id = 2;
    for (auto& p : props) custom.properties.push_back({id++, p.name, p.value});
    set.sections.push_back(custom);
    return set;
}

// Covers non-ASCII names and text, a negative number, one beyond 32 bits (stored as VT_I8), a real
// number, both Booleans and an empty string.
TEST(OlePropertySet, ValuesAndNamesSurviveARoundTripInTheirOrder) {
    const std::vector<os::DocumentProperty> props = {
        {"PageSize", std::string("A4")},
        {"Größe", std::string("Übersicht – ÄÖÜ")},
        {"SwimLanes", 3L},
        {"Negative", -40000L},
        {"Large", 5000000000L},
        {"Ratio", 0.75},
        {"Printed", true},
        {"Draft", false},
        {"Empty", std::string()},
    };
    auto parsed = OlePropertySet::Parse(UserDefined(props).Serialize());
    auto* section = parsed.Find(OlePropertySet::kUserDefinedProperties);
    ASSERT_NE(section, nullptr);
    ASSERT_EQ(section->properties.size(), props.size());
    for (std::size_t i = 0; i < props.size(); ++i) {
        SCOPED_TRACE(props[i].name);
        EXPECT_EQ(section->properties[i].name, props[i].name);
        ASSERT_TRUE(section->properties[i].value.has_value());
        // Variant equality also checks the alternative, so 3L must come back as a long, not a
        // double.
        EXPECT_EQ(*section->properties[i].value, props[i].value);
    }
    EXPECT_NE(parsed.Find(OlePropertySet::kDocumentSummaryInformation), nullptr);
    // A section that was never written is not found.
    EXPECT_EQ(parsed.Find(OlePropertySet::kSummaryInformation), nullptr);
}

// Office writes 8-bit text in the document's code page, and some writers use
// UTF-16 names (code page 1200); both must read back as UTF-8.
struct Builder {
    Bytes b;
    void U16(std::uint16_t v) { b.push_back(v & 0xFF); b.push_back(v >> 8); }
    void U32(std::uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xFF); }
    void Pad() { while (b.size() % 4) b.push_back(0); }
};

// A 28-byte header and one 20-byte head put the section at 48, which is the offset written.
Bytes OneSectionStream(const OlePropertySet::FormatId& id, const Bytes& section) {
    Builder h;
    h.U16(0xFFFE); h.U16(0); h.U32(0x00020006);
    for (int i = 0; i < 16; ++i) h.b.push_back(0);
    h.U32(1);
    h.b.insert(h.b.end(), id.begin(), id.end());
    h.U32(48);
    h.b.insert(h.b.end(), section.begin(), section.end());
    return h.b;
}

// A section: code page, a dictionary naming id 2, and id 2 as VT_LPSTR.
Bytes SectionWith(std::uint16_t codePage, const Bytes& dictionaryName, std::uint32_t nameLength,
                  const Bytes& valueText) {
    // Three entries make a 24-byte table after the size and count, so the code page value starts
    // at 32.
    Builder s;
    s.U32(0); s.U32(3);
    std::size_t table = s.b.size();
    for (int i = 0; i < 6; ++i) s.U32(0);
    // Points the slot at the current end, where the next value is about to be appended.
    auto patch = [&](int slot, std::uint32_t pid) {
        std::uint32_t at = static_cast<std::uint32_t>(s.b.size());
        for (int i = 0; i < 4; ++i) s.b[table + slot * 8 + i] = (pid >> (8 * i)) & 0xFF;
        for (int i = 0; i < 4; ++i) s.b[table + slot * 8 + 4 + i] = (at >> (8 * i)) & 0xFF;
    };
    patch(0, 1);
    s.U16(2); s.U16(0); s.U16(codePage); s.U16(0);
    patch(1, 0);
    // The dictionary has one entry naming id 2. The length is passed separately because UTF-16
    // counts characters: "Typé\0" is 5 while its bytes are 10.
    s.U32(1); s.U32(2); s.U32(nameLength);
    s.b.insert(s.b.end(), dictionaryName.begin(), dictionaryName.end());
    s.Pad();
    patch(2, 2);
    // VT_LPSTR text is decoded in the section's code page, so under 1200 the value bytes are
    // UTF-16 too.
    s.U16(30); s.U16(0); s.U32(static_cast<std::uint32_t>(valueText.size()));
    s.b.insert(s.b.end(), valueText.begin(), valueText.end());
    s.Pad();
    std::uint32_t size = static_cast<std::uint32_t>(s.b.size());
    for (int i = 0; i < 4; ++i) s.b[i] = (size >> (8 * i)) & 0xFF;
    return s.b;
}

TEST(OlePropertySet, ReadsWindowsAndUnicodeCodePages) {
    // "Größe" = "Gr\xF6\xDF" "e" in Windows-1252.
    Bytes name1252 = {'G', 'r', 0xF6, 0xDF, 'e', 0};
    // The byte 0x96 must come back as the dash in the expected string.
    Bytes value1252 = {'L', 'E', 'T', 'T', 'E', 'R', 0x96, 'X', 0};
    auto cp1252 = OlePropertySet::Parse(OneSectionStream(OlePropertySet::kUserDefinedProperties,
                                                         SectionWith(1252, name1252, 6, value1252)));
    ASSERT_EQ(cp1252.sections.at(0).properties.size(), 1u);
    EXPECT_EQ(cp1252.sections[0].properties[0].name, "Größe");
    EXPECT_EQ(*cp1252.sections[0].properties[0].value, os::DocumentPropertyValue(std::string("LETTER–X")));

    Bytes name16 = {'T', 0, 'y', 0, 'p', 0, 0xE9, 0, 0, 0};  // "Typé", padded to 4 by the builder
    Bytes value16 = {'A', 0, '4', 0, 0, 0};
    auto cp1200 = OlePropertySet::Parse(OneSectionStream(OlePropertySet::kUserDefinedProperties,
                                                         SectionWith(1200, name16, 5, value16)));
    ASSERT_EQ(cp1200.sections.at(0).properties.size(), 1u);
    EXPECT_EQ(cp1200.sections[0].properties[0].name, "Typé");
    EXPECT_EQ(*cp1200.sections[0].properties[0].value, os::DocumentPropertyValue(std::string("A4")));
}

TEST(OlePropertySet, TypesItDoesNotTakeAreKeptWithoutAValue) {
    // A single property serializes last. Its VT_I4 header and value fill the final 8 bytes, and
    // the first byte is the low byte of the type.
    auto bytes = UserDefined({{"Kept", 1L}}).Serialize();
    // The last property is "Kept": type, padding and four value bytes. VT_ERROR
    // (10) has the same size and is no value the catalogue can show.
    std::size_t at = bytes.size() - 8;
    ASSERT_EQ(bytes[at], 3);
    // Type 10 is unknown to ReadValue, so the property stays with its name and no value.
    bytes[at] = 10;
    auto parsed = OlePropertySet::Parse(bytes);
    auto* section = parsed.Find(OlePropertySet::kUserDefinedProperties);
    ASSERT_NE(section, nullptr);
    ASSERT_EQ(section->properties.size(), 1u);
    EXPECT_EQ(section->properties[0].name, "Kept");
    EXPECT_FALSE(section->properties[0].value.has_value());
}

TEST(OlePropertySet, EveryTruncationIsRefusedAndNeverReadsBeyondTheStream) {
    auto bytes = UserDefined({{"PageSize", std::string("LETTER")}, {"SwimLanes", 2L}}).Serialize();
    // Every proper prefix is tried. A VbError with another number fails the check, and any other
    // exception escapes and fails the test.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        // The last section runs to the end of the stream, so every cut breaks it.
        Bytes cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        try {
            OlePropertySet::Parse(cut);
            ADD_FAILURE() << "a stream cut to " << n << " of " << bytes.size() << " bytes was accepted";
        } catch (const VbError& e) {
            EXPECT_EQ(e.Number(), vberr::kPathFileAccess);
        }
    }
}

TEST(OlePropertySet, HostileCountsAndOffsetsAreRefused) {
    auto good = UserDefined({{"PageSize", std::string("LETTER")}}).Serialize();
    struct Case {
        const char* what;
        std::size_t at;
        std::uint32_t value;
    };
    // The second head's offset field is 28 + 20 + 16 = 64 bytes in.
    std::uint32_t second = good[64] | good[65] << 8 | good[66] << 16 | good[67] << 24;
    const Case cases[] = {
        {"byte order", 0, 0xFEFF},
        {"section count", 24, 0xFFFFFFFF},
        {"section offset", 64, 0x7FFFFFF0},
        {"section size", second, 0xFFFFFFF0},
        {"property count", second + 4, 0x10000000},
        {"property offset", second + 12, 0xFFFFFF00},
        {"dictionary entries", second + 40, 0x40000000},  // after the table and the code page
        {"property count beyond the section", second + 4, 1000},
        {"dictionary entries beyond the section", second + 40, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto bad = good;
        // Writes the value little-endian over the four bytes of the field.
        for (int i = 0; i < 4; ++i) bad[c.at + i] = (c.value >> (8 * i)) & 0xFF;
        EXPECT_THROW(OlePropertySet::Parse(bad), VbError);
    }
}


// A section whose table points many times at one dictionary or one long
// value: read as stored, it would decode the same bytes once per entry.
Bytes SectionRepeating(std::uint32_t pid, std::uint32_t entries, const Bytes& body) {
    Builder s;
    s.U32(0);
    s.U32(entries);
    // Every entry points at the one body placed right after the table.
    const std::uint32_t at = 8 + entries * 8;
    for (std::uint32_t i = 0; i < entries; ++i) {
        // Dictionary entries all keep id 0, while other ids count up so that each entry is a
        // distinct property.
        s.U32(pid + (pid == 0 ? 0 : i));
        s.U32(at);
    }
    s.b.insert(s.b.end(), body.begin(), body.end());
    s.Pad();
    std::uint32_t size = static_cast<std::uint32_t>(s.b.size());
    for (int i = 0; i < 4; ++i) s.b[i] = (size >> (8 * i)) & 0xFF;
    return s.b;
}

TEST(OlePropertySet, ContentStoredOnceButListedOverAndOverIsRefused) {
    // A dictionary of 2,000 names listed 2,000 times, and one 20 KB text
    // listed as 2,000 properties.
    Builder dictionary;
    // 2000 entries of 12 bytes each: id, length 4 and four text bytes.
    dictionary.U32(2000);
    for (std::uint32_t i = 0; i < 2000; ++i) {
        dictionary.U32(i + 2);
        dictionary.U32(4);
        dictionary.U32(0x00414141);
    }
    Builder text;
    text.U16(30);
    text.U16(0);
    // An 8-byte value header followed by 20,000 bytes of text.
    text.U32(20000);
    text.b.resize(text.b.size() + 20000, 'x');
    const struct {
        const char* what;
        Bytes section;
    } cases[] = {
        {"dictionary", SectionRepeating(0, 2000, dictionary.b)},
        {"value", SectionRepeating(2, 2000, text.b)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(OlePropertySet::Parse(OneSectionStream(OlePropertySet::kUserDefinedProperties, c.section)),
                     VbError);
    }
    // Listed once, the same content is read.
    auto once = OlePropertySet::Parse(
        OneSectionStream(OlePropertySet::kUserDefinedProperties, SectionRepeating(2, 1, text.b)));
    ASSERT_EQ(once.sections.at(0).properties.size(), 1u);
    // The 'x' bytes contain no NUL, so all 20,000 survive CutAtNul.
    EXPECT_EQ(std::get<std::string>(*once.sections[0].properties[0].value).size(), 20000u);
}

}  // namespace
}  // namespace quillfen::standin
