// What may include what, read from every #include of the tree, checked as
// the file it reaches however it is written (the rule as the README's layout
// states it):
// - the add-in's layers under src/, bottom to top: runtime, platform,
//   foundation, shapes, the features (flowcharting, wizard, tools,
//   settings), host; a layer includes only itself and the layers below;
// - a feature never includes another feature;
// - nothing under src/ includes the stand-in (standin/) or the shared test
//   fixtures (tests/support), except the tests there;
// - the stand-in includes only the platform's interfaces and runtime (its
//   own tests also the fixtures and the add-in's layers);
// - within it, the reading of a user's pictures (standin/decoding) includes
//   only itself and standin/SharedLibrary.h of the rest, and never
//   FreeImage, whose readers no picture reaches;
// - app/, bench/, fuzz/, generators/ and tests/ use whatever they need.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace quillfen {
namespace {

namespace fs = std::filesystem;

// Where a file or an include stands.
enum class Area { Layer, Standin, Support, Top };

struct Place {
    Area area = Area::Top;
    std::string layer;  // for Area::Layer
};

// The add-in's layers by height; the features share one.
const std::map<std::string, int>& Heights() {
    static const std::map<std::string, int> heights = {
        {"runtime", 0},      {"platform", 1}, {"foundation", 2}, {"shapes", 3},   {"flowcharting", 4},
        {"wizard", 4},       {"tools", 4},    {"settings", 4},   {"host", 5},
    };
    return heights;
}

bool IsFeature(const std::string& layer) { return Heights().at(layer) == 4; }

std::string FirstPart(const std::string& path) { return path.substr(0, path.find('/')); }

// The place of a file of the tree, by its path from the top.
Place PlaceOfFile(const std::string& relative) {
    const std::string top = FirstPart(relative);
    if (top == "src") {
        const std::string rest = relative.substr(4);
        return {Area::Layer, FirstPart(rest)};
    }
    if (top == "standin") return {Area::Standin, ""};
    if (relative.starts_with("tests/support/")) return {Area::Support, ""};
    return {Area::Top, ""};
}

// The file an include reaches, as its path from the top, whether or not it
// is there: "..." first from its includer's folder (always so for a path
// that starts "./" or "../"), then from the include roots: src/, the top
// (which the stand-in's users reach) and tests/ (the fixtures). A name no
// root holds is read by its first folder: a layer's from src/, the
// fixtures' from tests/. Nothing for a header from outside the tree.
std::optional<std::string> FileReached(const fs::path& top, const fs::path& includer, const std::string& target,
                                       bool quoted) {
    const auto inTree = [&](const fs::path& path) -> std::optional<std::string> {
        const std::string relative = path.lexically_normal().lexically_relative(top).generic_string();
        if (relative.empty() || relative.starts_with("..")) return std::nullopt;
        return relative;
    };
    if (quoted) {
        const fs::path beside = includer.parent_path() / target;
        if (target.starts_with("./") || target.starts_with("../") || fs::exists(beside)) return inTree(beside);
    }
    const fs::path name = fs::path(target).lexically_normal();
    for (const char* root : {"src", "", "tests"})
        if (fs::exists(top / root / name)) return inTree(top / root / name);
    const std::string first = FirstPart(name.generic_string());
    if (Heights().count(first) != 0) return inTree(top / "src" / name);
    if (first == "support") return inTree(top / "tests" / name);
    for (const char* folder : {"src", "standin", "app", "bench", "fuzz", "generators", "tests"})
        if (first == folder) return inTree(top / name);
    return std::nullopt;
}

bool IsTestCode(const fs::path& file) {
    const std::string name = file.filename().string();
    return name.ends_with("_test.cpp") || name.ends_with("Test.h") || name.ends_with("Test.cpp");
}

// The rule an include of `target` from `from` breaks, or "" when none.
std::string RuleBroken(const Place& from, bool test, const Place& target) {
    switch (from.area) {
        case Area::Top:
        case Area::Support:
            return "";
        case Area::Standin:
            if (target.area == Area::Standin) return "";
            if (target.area == Area::Layer && Heights().at(target.layer) <= Heights().at("platform")) return "";
            if (test) return "";
            return "the stand-in includes only the platform's interfaces and runtime";
        case Area::Layer:
            break;
    }
    if (target.area == Area::Standin && !test) return "nothing under src/ includes the stand-in (standin/)";
    if (target.area == Area::Support && !test) return "nothing under src/ includes the test fixtures (tests/support)";
    if (target.area == Area::Top) return "a layer includes only the layers below it";
    if (target.area != Area::Layer) return "";
    if (target.layer == from.layer) return "";
    if (IsFeature(from.layer) && IsFeature(target.layer)) return "a feature never includes another feature";
    if (Heights().at(target.layer) > Heights().at(from.layer)) return "a layer includes only the layers below it";
    return "";
}

// The rule an include of `target` (as written; `reached`, the file of the
// tree it reaches, if any) breaks from a file of the picture reading
// (standin/decoding), or "" when none. Its tests may use anything.
std::string DecodingRuleBroken(const std::string& from, bool test, const std::string& target,
                               const std::optional<std::string>& reached) {
    if (!from.starts_with("standin/decoding/") || test) return "";
    if (target == "FreeImage.h") return "the reading of a user's pictures never includes FreeImage";
    if (!reached || !reached->starts_with("standin/")) return "";
    if (reached->starts_with("standin/decoding/") || *reached == "standin/SharedLibrary.h") return "";
    return "the reading of a user's pictures (standin/decoding) includes of the stand-in only itself and "
           "standin/SharedLibrary.h";
}

struct Include {
    int line;
    std::string target;
    bool quoted;  // "..." rather than <...>
};

std::vector<Include> IncludesOf(const fs::path& file) {
    static const std::regex include(R"re(^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>))re");
    std::vector<Include> found;
    std::ifstream in(file);
    std::string text;
    std::smatch m;
    for (int line = 1; std::getline(in, text); ++line) {
        if (!std::regex_search(text, m, include)) continue;
        if (m[1].matched) found.push_back({line, m[1].str(), true});
        else found.push_back({line, m[2].str(), false});
    }
    return found;
}

bool IsSourceFile(const fs::path& file) {
    static const std::set<std::string> kinds = {".cpp", ".cc", ".cxx", ".h", ".hh", ".hpp", ".hxx", ".inl", ".ipp"};
    return kinds.count(file.extension().string()) != 0;
}

fs::path SourceDir() {
    const char* src = std::getenv("QF_SOURCE_DIR");
    return src ? fs::path(src) : fs::path(QF_SOURCE_DIR_DEFAULT);
}

// Every violation in the tree below `top`, one line each: file:line,
// the include and the rule.
std::vector<std::string> Violations(const fs::path& top) {
    std::vector<std::string> out;
    for (const char* folder : {"src", "standin", "app", "bench", "fuzz", "generators", "tests"}) {
        if (!fs::exists(top / folder)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(top / folder)) {
            const fs::path& file = entry.path();
            if (!entry.is_regular_file() || !IsSourceFile(file)) continue;
            const std::string relative = fs::relative(file, top).generic_string();
            const Place from = PlaceOfFile(relative);
            if (from.area == Area::Layer && Heights().count(from.layer) == 0) {
                out.push_back(relative + ": src/" + from.layer + " is no layer the rule names");
                continue;
            }
            for (const Include& inc : IncludesOf(file)) {
                const std::optional<std::string> reached = FileReached(top, file, inc.target, inc.quoted);
                std::string rule;
                const std::optional<Place> target = reached ? std::optional(PlaceOfFile(*reached)) : std::nullopt;
                if (target && target->area == Area::Layer && Heights().count(target->layer) == 0)
                    rule = "src/" + target->layer + " is no layer the rule names";
                else if (target) rule = RuleBroken(from, IsTestCode(file), *target);
                else if (inc.quoted && from.area == Area::Layer)
                    rule = "an include names a file from src/ or beside its includer";
                if (rule.empty()) rule = DecodingRuleBroken(relative, IsTestCode(file), inc.target, reached);
                if (!rule.empty()) {
                    out.push_back(relative + ":" + std::to_string(inc.line) + ": includes \"" + inc.target +
                                  "\": " + rule);
                }
            }
        }
    }
    return out;
}

TEST(IncludeRules, EveryIncludeOfTheTreeKeepsTheLayers) {
    ASSERT_TRUE(fs::exists(SourceDir() / "src")) << SourceDir();
    for (const std::string& v : Violations(SourceDir())) ADD_FAILURE() << v;
}

// A small tree of source files of a test's own, gone when the test ends.
struct ScratchTree {
    explicit ScratchTree(const std::string& name)
        : top(fs::temp_directory_path() / (name + std::to_string(::getpid()))) {
        fs::remove_all(top);
    }
    ~ScratchTree() { fs::remove_all(top); }
    void Write(const std::string& path, const std::string& text) const {
        fs::create_directories((top / path).parent_path());
        std::ofstream(top / path) << text;
    }
    const fs::path top;
};

// The check itself finds each kind of break, in a small tree of its own.
TEST(IncludeRules, EachRuleIsFoundWithItsFileAndLine) {
    ScratchTree tree("quillfen-include-rules-");
    tree.Write("src/shapes/A.cpp", "#include \"shapes/A.h\"\n#include \"foundation/B.h\"\n#include \"host/C.h\"\n");
    tree.Write("src/wizard/W.cpp", "#include \"tools/T.h\"\n#include \"shapes/A.h\"\n");
    tree.Write("src/tools/T.cpp", "// x\n#include \"standin/Host.h\"\n");
    tree.Write("src/tools/T_test.cpp", "#include \"standin/Host.h\"\n#include \"support/StandinTest.h\"\n");
    tree.Write("src/foundation/F.cpp", "#include \"support/FullDisk.h\"\n#include \"Missing.h\"\n");
    tree.Write("standin/S.cpp", "#include \"platform/excel/Shape.h\"\n#include \"runtime/VbError.h\"\n"
                           "#include \"foundation/MUtilities.h\"\n");
    tree.Write("standin/S_test.cpp", "#include \"foundation/MUtilities.h\"\n#include \"support/StandinTest.h\"\n");
    tree.Write("app/main.cpp", "#include \"standin/Host.h\"\n#include \"host/dsrConnect.h\"\n");
    tree.Write("standin/decoding/R.cpp", "#include \"standin/decoding/R.h\"\n#include \"standin/SharedLibrary.h\"\n"
                                     "#include <FreeImage.h>\n#include \"standin/pictures/FreeImageFunctions.h\"\n"
                                     "#include \"platform/os/Picture.h\"\n");
    tree.Write("standin/decoding/R_test.cpp", "#include <FreeImage.h>\n#include \"standin/pictures/PngEncoder.h\"\n");

    std::vector<std::string> found = Violations(tree.top);
    std::sort(found.begin(), found.end());
    const std::vector<std::string> expected = {
        "src/foundation/F.cpp:1: includes \"support/FullDisk.h\": nothing under src/ includes the test fixtures "
        "(tests/support)",
        "src/foundation/F.cpp:2: includes \"Missing.h\": an include names a file from src/ or beside its includer",
        "src/shapes/A.cpp:3: includes \"host/C.h\": a layer includes only the layers below it",
        "src/tools/T.cpp:2: includes \"standin/Host.h\": nothing under src/ includes the stand-in (standin/)",
        "src/wizard/W.cpp:1: includes \"tools/T.h\": a feature never includes another feature",
        "standin/S.cpp:3: includes \"foundation/MUtilities.h\": the stand-in includes only the platform's interfaces "
        "and runtime",
        "standin/decoding/R.cpp:3: includes \"FreeImage.h\": the reading of a user's pictures never includes FreeImage",
        "standin/decoding/R.cpp:4: includes \"standin/pictures/FreeImageFunctions.h\": the reading of a user's pictures "
        "(standin/decoding) includes of the stand-in only itself and standin/SharedLibrary.h",
    };
    EXPECT_EQ(found, expected);
}

// An include reaches a file however it is written: from its includer's
// folder ("../host/C.h"), through a folder it leaves again, in angle
// brackets, or from the top (where the stand-in's include root lets it).
// Each is checked as the file it reaches; headers from outside the tree are
// not the tree's to check.
TEST(IncludeRules, AnIncludeIsCheckedAsTheFileItReachesHoweverItIsWritten) {
    ScratchTree tree("quillfen-include-forms-");
    tree.Write("src/host/C.h", "");
    tree.Write("src/shapes/A.h", "");
    tree.Write("src/shapes/A.cpp",
          "#include \"../host/C.h\"\n"
          "#include <host/C.h>\n"
          "#include \"platform/../host/C.h\"\n"
          "#include \"../../standin/Host.h\"\n"
          "#include <support/FullDisk.h>\n"
          "#include \"src/host/C.h\"\n"
          "#include \"app/Scenario.h\"\n"
          "#include \"A.h\"\n"
          "#include \"./A.h\"\n"
          "#include \"../shapes/A.h\"\n"
          "#include <vector>\n"
          "#include <gtest/gtest.h>\n");
    tree.Write("standin/S.cpp",
          "#include \"src/foundation/MUtilities.h\"\n"
          "#include \"app/Scenario.h\"\n"
          "#include \"tests/support/FullDisk.h\"\n"
          "#include \"../src/host/C.h\"\n"
          "#include \"src/platform/excel/Shape.h\"\n"
          "#include <runtime/VbError.h>\n");
    tree.Write("standin/S.hpp", "#include \"host/C.h\"\n");

    std::vector<std::string> found = Violations(tree.top);
    std::sort(found.begin(), found.end());
    const std::string below = "a layer includes only the layers below it";
    const std::string standin = "the stand-in includes only the platform's interfaces and runtime";
    const std::vector<std::string> expected = {
        "src/shapes/A.cpp:1: includes \"../host/C.h\": " + below,
        "src/shapes/A.cpp:2: includes \"host/C.h\": " + below,
        "src/shapes/A.cpp:3: includes \"platform/../host/C.h\": " + below,
        "src/shapes/A.cpp:4: includes \"../../standin/Host.h\": nothing under src/ includes the stand-in (standin/)",
        "src/shapes/A.cpp:5: includes \"support/FullDisk.h\": nothing under src/ includes the test fixtures "
        "(tests/support)",
        "src/shapes/A.cpp:6: includes \"src/host/C.h\": " + below,
        "src/shapes/A.cpp:7: includes \"app/Scenario.h\": " + below,
        "standin/S.cpp:1: includes \"src/foundation/MUtilities.h\": " + standin,
        "standin/S.cpp:2: includes \"app/Scenario.h\": " + standin,
        "standin/S.cpp:3: includes \"tests/support/FullDisk.h\": " + standin,
        "standin/S.cpp:4: includes \"../src/host/C.h\": " + standin,
        "standin/S.hpp:1: includes \"host/C.h\": " + standin,
    };
    EXPECT_EQ(found, expected);
}

}  // namespace
}  // namespace quillfen
