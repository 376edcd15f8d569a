/*
 * Tests the libgsf-backed property reader against shipped templates and against files written to
 * temporary directories. The tests cover reading the title and custom properties in file order,
 * refusing broken, missing or doubly opened files, and recording open failures in the journal. A
 * final test checks the text form of property values.
 */
#include "standin/templates/OleDocumentPropertiesReader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <fstream>

#include "runtime/VbError.h"
#include "standin/Journal.h"
#include "standin/templates/OleDocumentProperties.h"

namespace quillfen::standin {
namespace {

namespace fs = std::filesystem;

std::string Shipped(const std::string& name) {
    // Falls back to the current directory when QF_SOURCE_DIR is unset, so the tests then expect to
    // run from the source root.
    const char* root = std::getenv("QF_SOURCE_DIR");
    return (fs::path(root ? root : ".") / "resources" / "Templates" / name).string();
}

TEST(OleDocumentPropertiesReader, ReadsTheTitleAndCustomPropertiesOfAShippedTemplate) {
    OleDocumentProperties component;
    auto reader = component.CreateReader();
    reader->Open(Shipped("SwimLanes-2-Letter-Portrait.xlt"), true, 2);
    EXPECT_EQ(reader->Title(), "Two swim lanes, letter, portrait");
    auto props = reader->CustomProperties();
    std::vector<std::pair<std::string, std::string>> seen;
    for (auto& p : props) seen.emplace_back(p.name, os::DocumentPropertyText(p.value));
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"PageSize", "LETTER"}, {"Orientation", "PORTRAIT"}, {"SwimLanes", "2"},
        {"LaneDirection", "Vertical"}, {"StartLocation", "E4"}, {"TemplateType", "FLOWCHART"}};
    EXPECT_EQ(seen, expected);
    // Index 2 is SwimLanes, whose value must stay a long rather than become text.
    EXPECT_TRUE(std::holds_alternative<long>(props.at(2).value)) << "the lane count is a number in the file";
    reader->Close(false);
    // After Close the reader holds no file, so Opened throws.
    EXPECT_THROW(reader->Title(), VbError);
}

TEST(OleDocumentPropertiesReader, KeepsTheFilesOrderAndExactNames) {
    // A random suffix keeps concurrent runs from sharing a directory.
    fs::path dir = fs::temp_directory_path() / ("qf-reader-order-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    TemplateFile f;
    f.title = "Order";
    // The names differ in case and are not in alphabetical order, so the expected results show
    // that the reader neither sorts nor case-folds them.
    f.properties = {{"NumberLanes", 4L}, {"pagesize", std::string("A4")}, {"SwimLanes", 2L}};
    f.Write((dir / "o.xlt").string());
    OleDocumentPropertiesReader reader;
    reader.Open((dir / "o.xlt").string(), true, 2);
    auto props = reader.CustomProperties();
    ASSERT_EQ(props.size(), 3u);
    EXPECT_EQ(props[0].name, "NumberLanes");
    EXPECT_EQ(props[1].name, "pagesize");
    EXPECT_EQ(props[2].name, "SwimLanes");
    reader.Close(false);
    fs::remove_all(dir);
}

TEST(OleDocumentPropertiesReader, RefusesUnreadableFilesAndWritesNothing) {
    fs::path dir = fs::temp_directory_path() / ("qf-reader-refuse-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    std::ofstream((dir / "broken.xlt").string()) << "plain text";
    OleDocumentPropertiesReader reader;
    EXPECT_THROW(reader.Open((dir / "broken.xlt").string(), true, 2), VbError);
    // A missing file also throws. Neither failed open sets file_, so CustomProperties still throws
    // afterwards.
    EXPECT_THROW(reader.Open((dir / "missing.xlt").string(), true, 2), VbError);
    EXPECT_THROW(reader.CustomProperties(), VbError);
    // With nothing open, Close(false) only resets an empty optional.
    reader.Close(false);  // closing what never opened is harmless

    reader.Open(Shipped("Flowchart-A4-Portrait.xlt"), true, 2);
    // A second open without a close throws, and the first file stays open.
    EXPECT_THROW(reader.Open(Shipped("Flowchart-A4-Portrait.xlt"), true, 2), VbError);
    // Saving is refused while a file is open, and the throw comes before the reset.
    EXPECT_THROW(reader.Close(true), VbError);
    fs::remove_all(dir);
}

// The template list leaves out a file its reader cannot open without a word;
// the host's journal says which file and why.
TEST(OleDocumentPropertiesReader, AFileItCannotOpenIsRecordedInTheJournal) {
    fs::path dir = fs::temp_directory_path() / ("qf-reader-journal-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    const std::string broken = (dir / "broken.xlt").string();
    std::ofstream(broken) << "plain text";
    Journal journal;
    OleDocumentProperties component(&journal);
    auto reader = component.CreateReader();
    reader->Open(Shipped("Flowchart-A4-Portrait.xlt"), true, 2);
    reader->Close(false);
    // A successful open records nothing in the journal.
    EXPECT_TRUE(journal.Entries().empty());
    EXPECT_THROW(reader->Open(broken, true, 2), VbError);
    const auto entries = journal.OfKind("template");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].title, broken);
    // The entry's text is the VbError's description from TemplateFile::Read, which carries
    // libgsf's reason.
    EXPECT_EQ(entries[0].text, "'" + broken + "' is not a readable template file: No OLE2 signature");
    fs::remove_all(dir);
}

TEST(DocumentPropertyText, ShowsValuesAsTheHostWritesThem) {
    const std::pair<os::DocumentPropertyValue, std::string> cases[] = {
        {std::string(" A4 "), " A4 "}, {3L, "3"}, {-12L, "-12"}, {2.5, "2.5"},
        {1.0 / 3.0, "0.333333333333333"}, {1e20, "1E+20"}, {true, "True"}, {false, "False"}};
    for (auto& [value, text] : cases) EXPECT_EQ(os::DocumentPropertyText(value), text);
}

}  // namespace
}  // namespace quillfen::standin
