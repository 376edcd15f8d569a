/*
 * Builds, once per process, the AutoShape tables: a tab-separated file maps each type to its mso
 * name and preset, and an XML file gives each preset's geometry. For every type it evaluates the
 * preset at a fixed plan size and records how its connection sites are numbered; Evaluate later
 * applies that plan at any size. Construction raises when either file is missing or any type from
 * kFirstType to kLastType has no preset.
 */
#include "platform/standin/drawing/AutoShapeGeometry.h"

#include <cctype>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>

#include "runtime/VbError.h"

#ifndef QF_RESOURCES_DIR
// When the build does not define it, the folder is found relative to the working directory.
#define QF_RESOURCES_DIR "resources"
#endif

namespace quillfen::standin {

namespace {
// Size at which the site numbering is planned; any size where no preset
// degenerates will do.
constexpr double kPlanWidth = 120;
constexpr double kPlanHeight = 80;
}  // namespace

AutoShapeGeometry::AutoShapeGeometry(const std::string& resourcesDir) {
    const std::string tsvPath = resourcesDir + "/autoshape-types.tsv";
    std::ifstream tsv(tsvPath);
    if (!tsv) throw VbError(vberr::kFileNotFound, "File not found: " + tsvPath);
    // The tables are indexed by type number directly; a type the file does not fill stays empty.
    presetOfType_.assign(kLastType + 1, std::string());
    msoNameOfType_.assign(kLastType + 1, std::string());
    std::string line;
    std::getline(tsv, line);  // header
    while (std::getline(tsv, line)) {
        std::istringstream fields(line);
        std::string type, msoName, preset;
        // Lines with fewer than three tab-separated fields are skipped, and any fields after the
        // third are ignored.
        if (!std::getline(fields, type, '\t') || !std::getline(fields, msoName, '\t') || !std::getline(fields, preset, '\t')) continue;
        const int t = std::stoi(type);
        // Only types that HasType accepts are stored; the rest are dropped.
        if (HasType(t)) {
            presetOfType_[static_cast<size_t>(t)] = preset;
            msoNameOfType_[static_cast<size_t>(t)] = msoName;
        }
    }

    const std::string xmlPath = resourcesDir + "/presetShapeDefinitions.xml";
    pugi::xml_document doc;
    if (!doc.load_file(xmlPath.c_str())) throw VbError(vberr::kFileNotFound, "File not found or unreadable: " + xmlPath);
    // Each child element of the root is one preset, keyed by its element name; a later element
    // with the same name replaces an earlier one.
    for (const pugi::xml_node preset : doc.document_element().children()) {
        presets_[preset.name()] = std::make_unique<PresetGeometry>(preset.name(), preset);
    }

    sitePlans_.resize(kLastType + 1);
    for (int t = kFirstType; t <= kLastType; ++t) {
        if (presetOfType_[static_cast<size_t>(t)].empty()) {
            throw VbError(vberr::kApplicationDefined, "No preset for AutoShape type " + std::to_string(t));
        }
        // PresetOf also raises when the preset named in the table is absent from the XML, so every
        // type must resolve before the plan is made.
        const ShapeGeometry g = PresetOf(t).Evaluate(kPlanWidth, kPlanHeight);
        sitePlans_[static_cast<size_t>(t)] = ConnectionSiteNumbering::Plan(t, g.sites, kPlanWidth, kPlanHeight);
    }
}

const AutoShapeGeometry& AutoShapeGeometry::Instance() {
    // A function-local static is built on the first call only; if the build throws, the next call
    // tries again.
    static const AutoShapeGeometry instance(QF_RESOURCES_DIR);
    return instance;
}

const std::string& AutoShapeGeometry::PresetName(int type) const {
    if (!HasType(type)) throw VbError(vberr::kInvalidProcedureCall, "Invalid AutoShape type " + std::to_string(type));
    return presetOfType_[static_cast<size_t>(type)];
}

std::string AutoShapeGeometry::DisplayName(int type) const {
    // Called only for its range check, which raises on a bad type.
    PresetName(type);
    std::string name = msoNameOfType_[static_cast<size_t>(type)];
    const std::string prefix = "msoShape";
    if (name.rfind(prefix, 0) == 0) name.erase(0, prefix.size());
    // Words start at a capital after a small letter or digit, and at a digit
    // after a letter.
    std::string words;
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        const unsigned char p = i > 0 ? static_cast<unsigned char>(name[i - 1]) : 0;
        // For example, "msoShapeFlowchartOffpageConnector" loses its prefix and splits into
        // "Flowchart Offpage Connector", which the steps below turn into "Flowchart: Off-page
        // Connector".
        if (i > 0 && ((std::isupper(c) && (std::islower(p) || std::isdigit(p))) || (std::isdigit(c) && std::isalpha(p)))) {
            words.push_back(' ');
        }
        words.push_back(static_cast<char>(c));
    }
    // "4point Star" is written "4-Point Star", "Offpage" "Off-page".
    const auto pointAt = words.find("point ");
    if (pointAt != std::string::npos && pointAt > 0 && std::isdigit(static_cast<unsigned char>(words[pointAt - 1]))) {
        // Five characters are replaced, "point" without the space, so "4point Star" becomes
        // "4-Point Star".
        words.replace(pointAt, 5, "-Point");
    }
    if (const auto offpage = words.find("Offpage"); offpage != std::string::npos) words.replace(offpage, 7, "Off-page");
    const std::string flowchart = "Flowchart ";
    if (words.rfind(flowchart, 0) == 0) words = "Flowchart: " + words.substr(flowchart.size());
    return words;
}

const PresetGeometry& AutoShapeGeometry::Preset(const std::string& presetName) const {
    const auto it = presets_.find(presetName);
    if (it == presets_.end()) throw VbError(vberr::kApplicationDefined, "Unknown preset shape " + presetName);
    return *it->second;
}

const PresetGeometry& AutoShapeGeometry::PresetOf(int type) const { return Preset(PresetName(type)); }

ShapeGeometry AutoShapeGeometry::Evaluate(int type, double w, double h) const {
    ShapeGeometry g = PresetOf(type).Evaluate(w, h);
    // The raw sites are renumbered by the plan made at the plan size, so the numbering does not
    // change with w and h.
    g.sites = ConnectionSiteNumbering::Apply(sitePlans_[static_cast<size_t>(type)], g.sites, w, h);
    return g;
}

GeomRect AutoShapeGeometry::TextRect(int type, double w, double h) const { return PresetOf(type).TextRect(w, h); }

int AutoShapeGeometry::ConnectionSiteCount(int type) const {
    // The range check runs first; the count is the number of sites in the plan.
    PresetName(type);
    return static_cast<int>(sitePlans_[static_cast<size_t>(type)].size());
}

}  // namespace quillfen::standin
