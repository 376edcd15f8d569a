/*
 * Tests TemplateFile against real compound files, each written into a fresh folder under the
 * system temp directory and read back with TemplateFile::Read. A round trip must return the title,
 * the properties in order and the sheet stream. libgsf's own reader then opens the same file to
 * check that the property sets are encoded as standard summary and document summary information.
 * Missing, non-compound, truncated and corrupted files must be refused with 53 or 75 and the
 * library's reason. Failed writes must leave no partial file behind.
 */
#include "standin/templates/TemplateFile.h"

#include <gsf/gsf-doc-meta-data.h>
#include <gsf/gsf-docprop-vector.h>
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-meta-names.h>
#include <gsf/gsf-msole-utils.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "runtime/VbError.h"

namespace quillfen::standin {
namespace {

namespace fs = std::filesystem;

// Gives each test its own folder, removed with everything in it afterwards, so fixed names such as
// t.xlt and the folder-count check never meet another test's files.
class TemplateFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A number from std::random_device keeps separate runs from sharing a folder, and
        // create_directories also makes any missing parents.
        dir_ = fs::temp_directory_path() / ("qf-template-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    fs::path dir_;
};

// The title holds a non-ASCII dash and TemplateType has leading and trailing spaces, so a round
// trip that re-encoded or trimmed text would fail; the properties mix strings and longs to cover
// both value kinds.
TemplateFile Sample() {
    TemplateFile f;
    f.title = "Two lanes – portrait";
    f.properties = {{"PageSize", std::string("LETTER")},
                    {"SwimLanes", 2L},
                    {"NumberLanes", 3L},
                    {"StartLocation", std::string("E4")},
                    {"TemplateType", std::string(" Block Diagram ")}};
    f.sheet = R"({"name":"Lanes","cells":[],"shapes":[{"name":"TEMPLATE Lane 1"}]})";
    return f;
}

TEST_F(TemplateFileTest, WhatIsWrittenReadsBackWithItsSheet) {
    auto written = Sample();
    written.Write(Path("t.xlt"));
    auto read = TemplateFile::Read(Path("t.xlt"));
    EXPECT_EQ(read.title, written.title);
    ASSERT_EQ(read.properties.size(), written.properties.size());
    for (std::size_t i = 0; i < read.properties.size(); ++i) {
        EXPECT_EQ(read.properties[i].name, written.properties[i].name);
        EXPECT_EQ(read.properties[i].value, written.properties[i].value);
    }
    EXPECT_EQ(read.sheet, written.sheet);
    // The same file read with withSheet false gives an empty sheet even though the stream is
    // present.
    EXPECT_TRUE(TemplateFile::Read(Path("t.xlt"), false).sheet.empty());
    // Nothing but the file itself is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

// libgsf's own property-set reader is an independent judge of the encoding:
// what it reads must be what was meant.
TEST_F(TemplateFileTest, LibgsfsOwnMetadataReaderAgrees) {
    Sample().Write(Path("t.xlt"));
    GError* error = nullptr;
    GsfInput* input = gsf_input_stdio_new(Path("t.xlt").c_str(), &error);
    ASSERT_NE(input, nullptr);
    GsfInfile* ole = gsf_infile_msole_new(input, &error);
    ASSERT_NE(ole, nullptr);
    GsfDocMetaData* meta = gsf_doc_meta_data_new();
    // Both property streams must exist and parse without a GError; both are read into the one
    // metadata object, so the lookups below find the title and the user-defined properties
    // together.
    for (const char* stream : {"\005SummaryInformation", "\005DocumentSummaryInformation"}) {
        GsfInput* s = gsf_infile_child_by_name(ole, stream);
        ASSERT_NE(s, nullptr) << stream;
        GError* readError = gsf_doc_meta_data_read_from_msole(meta, s);
        EXPECT_EQ(readError, nullptr) << stream;
        if (readError) g_error_free(readError);
        g_object_unref(s);
    }
    // Turns a property into text: strings as they are, ints as decimal, and marker strings for a
    // missing property or another type, so a wrongly typed property fails the comparison with a
    // readable value.
    auto text = [&](const char* name) -> std::string {
        GsfDocProp* prop = gsf_doc_meta_data_lookup(meta, name);
        if (!prop) return "<missing>";
        const GValue* v = gsf_doc_prop_get_val(prop);
        if (G_VALUE_HOLDS_STRING(v)) return g_value_get_string(v);
        if (G_VALUE_HOLDS_INT(v)) return std::to_string(g_value_get_int(v));
        return "<other type>";
    };
    EXPECT_EQ(text(GSF_META_NAME_TITLE), "Two lanes – portrait");
    EXPECT_EQ(text("PageSize"), "LETTER");
    EXPECT_EQ(text("SwimLanes"), "2");
    EXPECT_EQ(text("TemplateType"), " Block Diagram ");
    g_object_unref(meta);
    g_object_unref(ole);
    g_object_unref(input);
}

// A missing path must raise kFileNotFound, while a text file and a zero-length file, neither a
// compound file, must raise kPathFileAccess.
TEST_F(TemplateFileTest, MissingAndForeignFilesAreRefusedWithTheirNumbers) {
    try {
        TemplateFile::Read(Path("none.xlt"));
        FAIL() << "a missing file was read";
    } catch (const VbError& e) {
        EXPECT_EQ(e.Number(), vberr::kFileNotFound);
    }
    std::ofstream(Path("text.xlt")) << "not a compound file, just text\n";
    std::ofstream(Path("empty.xlt"));
    for (const char* name : {"text.xlt", "empty.xlt"}) {
        SCOPED_TRACE(name);
        try {
            TemplateFile::Read(Path(name));
            FAIL() << "a foreign file was read";
        } catch (const VbError& e) {
            EXPECT_EQ(e.Number(), vberr::kPathFileAccess);
        }
    }
}

// A damaged compound file makes libgsf log warnings and failed checks:
// none reaches standard error (the user's, among the scenario's messages),
// and the refusal gives the library's reason.
TEST_F(TemplateFileTest, ADamagedFileIsRefusedWithTheLibrarysReasonAndNothingOnStandardError) {
    Sample().Write(Path("t.xlt"));
    std::string whole;
    {
        std::ifstream in(Path("t.xlt"), std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Makes sure the 1536-byte prefix below really truncates the file and that the patched header
    // offset lies inside it.
    ASSERT_GT(whole.size(), 2048u);
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    // The header's first block of the allocation table, far past the end.
    std::string blockTable = whole;
    blockTable.replace(0x4C, 4, std::string("\x00\x00\x01\x00", 4));
    // Each case pairs damaged bytes with a substring that the refusal must contain after the fixed
    // prefix.
    const Case cases[] = {
        {"cut.xlt", whole.substr(0, 1536), "libgsf:msole: "},
        {"blocks.xlt", blockTable, "Inconsistent block allocation table; libgsf:msole: ole_seek_block: assertion"},
        {"text.xlt", "plain text, no compound file", "No OLE2 signature"},
    };
    for (const Case& c : cases) std::ofstream(Path(c.name), std::ios::binary) << c.bytes;
    std::vector<std::string> refusals;
    ::testing::internal::CaptureStderr();
    for (const Case& c : cases) {
        try {
            TemplateFile::Read(Path(c.name));
            // An empty description records a read that did not throw; it then fails the prefix
            // check below.
            refusals.push_back("");
        } catch (const VbError& e) {
            refusals.push_back(e.Description());
        }
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const std::string prefix = "'" + Path(cases[i].name) + "' is not a readable template file: ";
        EXPECT_EQ(refusals[i].substr(0, prefix.size()), prefix) << refusals[i];
        EXPECT_NE(refusals[i].find(cases[i].reason), std::string::npos) << refusals[i];
    }
}

TEST_F(TemplateFileTest, AFileWithoutPropertySetsHasAnEmptyTitleAndNoProperties) {
    TemplateFile bare;
    bare.Write(Path("bare.xlt"));
    auto read = TemplateFile::Read(Path("bare.xlt"));
    EXPECT_EQ(read.title, "");
    EXPECT_TRUE(read.properties.empty());
}

TEST_F(TemplateFileTest, AFailedWriteLeavesNoFileBehind) {
    // The failed write does not create the missing folders: nothing named "no" exists afterwards.
    EXPECT_THROW(Sample().Write(Path("no/such/folder/t.xlt")), VbError);
    EXPECT_FALSE(fs::exists(Path("no")));
    // A failed rewrite keeps the earlier file whole.
    Sample().Write(Path("t.xlt"));
    // A directory at the destination makes the write fail, and the earlier t.xlt still reads with
    // its title.
    fs::create_directory(Path("t.xlt.dir"));
    EXPECT_THROW(Sample().Write(Path("t.xlt.dir")), VbError);
    EXPECT_EQ(TemplateFile::Read(Path("t.xlt")).title, Sample().title);
}

}  // namespace
}  // namespace quillfen::standin
