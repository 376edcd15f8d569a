#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "standin/drawing/ConnectionSiteNumbering.h"
#include "standin/drawing/PresetGeometry.h"

namespace quillfen::standin {

// Geometry of the host's AutoShape types 1..137: each type's preset (from
// autoshape-types.tsv) evaluated from presetShapeDefinitions.xml, with the
// connection sites in the host's numbering. The program's own geometry is
// compiled from the two files by the build (PresetTables.h); a run uses a
// handful of the presets, so each is read from its code, and its sites
// planned, when first used.
class AutoShapeGeometry {
public:
    static constexpr int kFirstType = 1;
    static constexpr int kLastType = 137;

    // Loads both data files from a resources folder; throws VbError when a
    // file is missing or a type names an unknown preset. A preset whose
    // formulas cannot be compiled throws when it is first used. (The build
    // compiles the program's tables this way.)
    explicit AutoShapeGeometry(const std::string& resourcesDir);
    ~AutoShapeGeometry();

    // The geometry the build compiled into the program.
    static const AutoShapeGeometry& Instance();

    bool HasType(int type) const { return type >= kFirstType && type <= kLastType; }
    const std::string& PresetName(int type) const;
    // The host's constant for a type ("msoShapeFlowchartProcess").
    const std::string& MsoName(int type) const;
    // The host's name for a type in automatic shape names ("Flowchart:
    // Process" for msoShapeFlowchartProcess, "Rounded Rectangle" ...).
    std::string DisplayName(int type) const;
    const PresetGeometry& Preset(const std::string& presetName) const;

    // Outline, text rectangle and host-numbered connection sites of a type at
    // a size. Throws VbError for a type outside 1..137.
    ShapeGeometry Evaluate(int type, double w, double h) const;
    GeomRect TextRect(int type, double w, double h) const;
    int ConnectionSiteCount(int type) const;

private:
    struct BuiltIn {};
    explicit AutoShapeGeometry(BuiltIn);
    // The preset, compiled from its source: the definitions file's element
    // or the program's tables.
    std::unique_ptr<PresetGeometry> Make(const std::string& presetName) const;

    // A type's compiled preset and its sites in the host's numbering.
    struct TypeGeometry {
        std::atomic<bool> made{false};
        const PresetGeometry* preset = nullptr;
        std::vector<ConnectionSiteNumbering::Entry> sitePlan;
    };
    const TypeGeometry& OfType(int type) const;

    std::vector<std::string> presetOfType_;  // index = type
    std::vector<std::string> msoNameOfType_;  // index = type
    // Reads a preset from the program's tables; null: from the file.
    std::unique_ptr<PresetGeometry> (*fromTables_)(const std::string& presetName) = nullptr;
    // The definitions file's text and where each preset's element lies in
    // it: a parsed tree of every preset would hold several times as much.
    std::string definitions_;
    std::map<std::string, std::pair<size_t, size_t>, std::less<>> elements_;
    mutable std::mutex compiling_;
    mutable std::mutex planning_;
    mutable std::map<std::string, std::unique_ptr<PresetGeometry>> presets_;
    std::unique_ptr<TypeGeometry[]> types_;  // index = type
};

}  // namespace quillfen::standin
