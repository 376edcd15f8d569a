/*
 * Checks the shipped templates against the JSON sources they come from. Each source is regenerated
 * into a scratch folder and must match its shipped file byte for byte. Each sheet must carry the
 * properties and shapes it needs to be inserted. Malformed sources must be refused with a reason
 * that names the fault. Paths are resolved from QF_SOURCE_DIR, or from the current folder when it
 * is unset.
 */
#include "standin/templates/TemplateSource.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "runtime/VbError.h"

namespace quillfen::standin {
namespace {

namespace fs = std::filesystem;

// Lets the tests run from a build folder. Without the variable, relative paths resolve against the
// working folder.
fs::path Root() {
    const char* root = std::getenv("QF_SOURCE_DIR");
    return root ? fs::path(root) : fs::path(".");
}

// Binary mode keeps the comparison byte-exact, with no newline translation.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The committed templates must be exactly what the tool makes of the sources;
// after editing a source, rebuild them with the target "templates".
TEST(TemplateSource, ShippedTemplatesMatchTheirSources) {
    fs::path sources = Root() / "generators" / "templates" / "sources";
    fs::path shipped = Root() / "resources" / "Templates";
    // A random suffix keeps runs that happen at the same time from sharing a folder.
    fs::path scratch = fs::temp_directory_path() / ("qf-template-sources-" + std::to_string(std::random_device{}()));
    fs::create_directories(scratch);
    int count = 0;
    for (auto& entry : fs::directory_iterator(sources)) {
        // Only .json files count as sources. Anything else in the folder is skipped.
        if (entry.path().extension() != ".json") continue;
        SCOPED_TRACE(entry.path().filename().string());
        ++count;
        auto name = TemplateSource::TemplateFileName(entry.path().string());
        auto file = TemplateSource::Load(entry.path().string());
        file.Write((scratch / name).string());
        ASSERT_TRUE(fs::exists(shipped / name)) << "not generated: " << name;
        EXPECT_EQ(Slurp(scratch / name), Slurp(shipped / name)) << name << " is stale";
    }
    // Requiring at least five sources stops an empty or wrong folder from passing with nothing
    // checked.
    EXPECT_GE(count, 5);
    int xlt = 0;
    // Each .xlt adds 1 through the bool. Since every source's template was found above, equal
    // counts mean no extra shipped file exists.
    for (auto& entry : fs::directory_iterator(shipped)) xlt += entry.path().extension() == ".xlt";
    EXPECT_EQ(xlt, count) << "a shipped template has no source";
    fs::remove_all(scratch);
}

// Every shipped sheet carries what inserting it needs: a start cell on the
// sheet and decoration shapes that flowcharting leaves alone.
TEST(TemplateSource, ShippedSheetsAreComplete) {
    for (auto& entry : fs::directory_iterator(Root() / "generators" / "templates" / "sources")) {
        SCOPED_TRACE(entry.path().filename().string());
        auto file = TemplateSource::Load(entry.path().string());
        auto sheet = nlohmann::json::parse(file.sheet);
        EXPECT_TRUE(sheet["name"].is_string());
        EXPECT_FALSE(sheet["columns"].empty());
        EXPECT_FALSE(sheet["shapes"].empty());
        for (auto& shape : sheet["shapes"])
            EXPECT_EQ(shape["name"].get<std::string>().rfind("TEMPLATE", 0), 0u) << shape["name"];
        bool hasStart = false, hasType = false;
        for (auto& p : file.properties) {
            hasStart = hasStart || p.name == "StartLocation";
            hasType = hasType || p.name == "TemplateType";
        }
        EXPECT_TRUE(hasStart && hasType);
    }
}

TEST(TemplateSource, MalformedSourcesAreRefusedWithTheReason) {
    fs::path dir = fs::temp_directory_path() / ("qf-template-bad-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    // Each case pairs a source text with a fragment its refusal must contain.
    const std::pair<const char*, const char*> cases[] = {
        {"{", "parse"},
        {R"({"properties": {}, "sheet": {}})", "title"},
        {R"({"title": "T", "properties": {"X": [1]}, "sheet": {}})", "property \"X\""},
        {R"({"title": "T", "properties": {}})", "sheet"},
    };
    for (auto& [text, reason] : cases) {
        SCOPED_TRACE(text);
        // The temporary stream is flushed and closed at the end of this statement, before Load
        // reads the file.
        std::ofstream((dir / "s.json").string()) << text;
        try {
            TemplateSource::Load((dir / "s.json").string());
            ADD_FAILURE() << "accepted";
        } catch (const VbError& e) {
            EXPECT_NE(e.Description().find(reason), std::string::npos) << e.Description();
        }
    }
    // A file that does not exist is refused as unreadable, with the same error type.
    EXPECT_THROW(TemplateSource::Load((dir / "missing.json").string()), VbError);
    EXPECT_EQ(TemplateSource::TemplateFileName("/x/y/Plain-Page.json"), "Plain-Page.xlt");
    fs::remove_all(dir);
}

}  // namespace
}  // namespace quillfen::standin
