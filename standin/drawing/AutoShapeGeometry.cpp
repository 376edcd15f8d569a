/*
 * Maps AutoShape type numbers to preset names and host constant names read from a tab-separated
 * file, and keeps the preset definitions XML as raw text with the byte range of each preset's
 * element, so that a preset is parsed and compiled only when first asked for. Preset() caches
 * compiled presets under one mutex. OfType() then evaluates a type's preset once at a fixed plan
 * size to plan the host's connection-site numbering, and stores the result per type behind an
 * atomic flag and a second mutex. Evaluate, TextRect and ConnectionSiteCount all go through
 * OfType, so the first call for a type pays for compiling and planning.
 */
#include "standin/drawing/AutoShapeGeometry.h"

#include <cctype>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>

#include "runtime/VbError.h"

#ifndef QF_RESOURCES_DIR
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
    // Every slot starts empty, so a type the file omits keeps an empty preset name and is refused
    // by the check after the preset scan.
    presetOfType_.assign(kLastType + 1, std::string());
    msoNameOfType_.assign(kLastType + 1, std::string());
    std::string line;
    std::getline(tsv, line);  // header
    while (std::getline(tsv, line)) {
        std::istringstream fields(line);
        std::string type, msoName, preset;
        // Rows with fewer than three tab-separated fields are skipped, and any fields after the
        // third are ignored.
        if (!std::getline(fields, type, '\t') || !std::getline(fields, msoName, '\t') || !std::getline(fields, preset, '\t')) continue;
        const int t = std::stoi(type);
        // Rows for types outside 1..137 are read but dropped; a later row for the same type
        // overwrites an earlier one.
        if (HasType(t)) {
            presetOfType_[static_cast<size_t>(t)] = preset;
            msoNameOfType_[static_cast<size_t>(t)] = msoName;
        }
    }

    const std::string xmlPath = resourcesDir + "/presetShapeDefinitions.xml";
    // Opening at the end makes tellg the file size. A missing file gives size 0, the read on the
    // failed stream fails, and the check below throws.
    std::ifstream xml(xmlPath, std::ios::binary | std::ios::ate);
    definitions_.resize(xml ? static_cast<size_t>(xml.tellg()) : 0);
    xml.seekg(0);
    xml.read(definitions_.data(), static_cast<std::streamsize>(definitions_.size()));
    pugi::xml_document doc;
    // load_buffer parses a copy, so definitions_ stays unchanged for the per-preset slices that
    // Make parses later.
    if (!xml || !doc.load_buffer(definitions_.data(), definitions_.size()))
        throw VbError(vberr::kFileNotFound, "File not found or unreadable: " + xmlPath);
    // Each preset runs from its element's start to the next one's (the last
    // to its parent's end tag).
    const pugi::xml_node root = doc.document_element();
    const auto rootEnd = definitions_.rfind("</");
    for (pugi::xml_node preset = root.first_child(); preset; preset = preset.next_sibling()) {
        if (preset.type() != pugi::node_element) continue;
        // offset_debug is the offset of the element's name, so the '<' is one byte before it.
        const auto start = static_cast<size_t>(preset.offset_debug()) - 1;  // the '<'
        pugi::xml_node next = preset.next_sibling();
        while (next && next.type() != pugi::node_element) next = next.next_sibling();
        const size_t end = next ? static_cast<size_t>(next.offset_debug()) - 1 : rootEnd;
        // For duplicate element names, emplace keeps the first.
        elements_.emplace(preset.name(), std::make_pair(start, end - start));
    }
    // A wrong or missing mapping fails here, at construction, while a preset with bad formulas
    // fails only when Make compiles it.
    for (int t = kFirstType; t <= kLastType; ++t) {
        const std::string& preset = presetOfType_[static_cast<size_t>(t)];
        if (preset.empty()) throw VbError(vberr::kApplicationDefined, "No preset for AutoShape type " + std::to_string(t));
        if (!elements_.count(preset)) throw VbError(vberr::kApplicationDefined, "Unknown preset shape " + preset);
    }
    // std::atomic cannot be moved, so the entries live in a fixed array. Slot 0 is never read,
    // because OfType validates the type first.
    types_ = std::make_unique<TypeGeometry[]>(kLastType + 1);
}

AutoShapeGeometry::~AutoShapeGeometry() = default;

const std::string& AutoShapeGeometry::PresetName(int type) const {
    if (!HasType(type)) throw VbError(vberr::kInvalidProcedureCall, "Invalid AutoShape type " + std::to_string(type));
    return presetOfType_[static_cast<size_t>(type)];
}

const std::string& AutoShapeGeometry::MsoName(int type) const {
    // Called only for its range check, which throws before msoNameOfType_ is indexed.
    PresetName(type);
    return msoNameOfType_[static_cast<size_t>(type)];
}

std::string AutoShapeGeometry::DisplayName(int type) const {
    std::string name = MsoName(type);
    const std::string prefix = "msoShape";
    if (name.rfind(prefix, 0) == 0) name.erase(0, prefix.size());
    // Words start at a capital after a small letter or digit, and at a digit
    // after a letter.
    std::string words;
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        const unsigned char p = i > 0 ? static_cast<unsigned char>(name[i - 1]) : 0;
        // Example: "FlowchartProcess" becomes "Flowchart Process". A run of capitals such as "ABc"
        // is not split, because the letter before each capital is not a small letter.
        if (i > 0 && ((std::isupper(c) && (std::islower(p) || std::isdigit(p))) || (std::isdigit(c) && std::isalpha(p)))) {
            words.push_back(' ');
        }
        words.push_back(static_cast<char>(c));
    }
    // "4point Star" is written "4-Point Star", "Offpage" "Off-page".
    const auto pointAt = words.find("point ");
    // Only the first "point " is checked. Replacing its five letters keeps the space, so "4point
    // Star" becomes "4-Point Star".
    if (pointAt != std::string::npos && pointAt > 0 && std::isdigit(static_cast<unsigned char>(words[pointAt - 1]))) {
        words.replace(pointAt, 5, "-Point");
    }
    if (const auto offpage = words.find("Offpage"); offpage != std::string::npos) words.replace(offpage, 7, "Off-page");
    const std::string flowchart = "Flowchart ";
    // Example: "Flowchart Process" becomes "Flowchart: Process".
    if (words.rfind(flowchart, 0) == 0) words = "Flowchart: " + words.substr(flowchart.size());
    return words;
}

const PresetGeometry& AutoShapeGeometry::Preset(const std::string& presetName) const {
    // One lock covers both lookup and compile, so concurrent first uses of a preset compile it
    // once. Entries are unique_ptrs in a std::map, so returned references stay valid as the map
    // grows.
    std::lock_guard<std::mutex> lock(compiling_);
    auto it = presets_.find(presetName);
    // Make runs before emplace. If it throws, nothing is inserted and the next call compiles
    // again.
    if (it == presets_.end()) it = presets_.emplace(presetName, Make(presetName)).first;
    return *it->second;
}

std::unique_ptr<PresetGeometry> AutoShapeGeometry::Make(const std::string& presetName) const {
    // When set, the tables are the only source, and elements_ and definitions_ are not consulted.
    if (fromTables_ != nullptr) return fromTables_(presetName);
    const auto where = elements_.find(presetName);
    pugi::xml_document element;
    // The slice is parsed on its own, so its document element is the preset element itself.
    if (where == elements_.end() || !element.load_buffer(definitions_.data() + where->second.first, where->second.second))
        throw VbError(vberr::kApplicationDefined, "Unknown preset shape " + presetName);
    return std::make_unique<PresetGeometry>(presetName, element.document_element());
}

// Made once; a preset that fails to compile is tried again at the next use.
const AutoShapeGeometry::TypeGeometry& AutoShapeGeometry::OfType(int type) const {
    // Validates the type first, so an out-of-range type throws before types_ is indexed.
    const std::string& name = PresetName(type);
    TypeGeometry& entry = types_[static_cast<size_t>(type)];
    // The acquire load pairs with the release store below, so a reader that sees true also sees
    // preset and sitePlan.
    if (entry.made.load(std::memory_order_acquire)) return entry;
    // Taken before planning_, so the two mutexes are never held together. If it throws, made stays
    // false.
    const PresetGeometry& preset = Preset(name);
    std::lock_guard<std::mutex> lock(planning_);
    // Checks again, because another thread may have planned this type while this one waited for
    // the lock; the mutex already orders this load, so relaxed is enough.
    if (!entry.made.load(std::memory_order_relaxed)) {
        const ShapeGeometry g = preset.Evaluate(kPlanWidth, kPlanHeight);
        entry.sitePlan = ConnectionSiteNumbering::Plan(type, g.sites, kPlanWidth, kPlanHeight);
        entry.preset = &preset;
        entry.made.store(true, std::memory_order_release);
    }
    return entry;
}

ShapeGeometry AutoShapeGeometry::Evaluate(int type, double w, double h) const {
    const TypeGeometry& t = OfType(type);
    ShapeGeometry g = t.preset->Evaluate(w, h);
    // The plan made at 120x80 maps this size's preset sites into host numbers.
    g.sites = ConnectionSiteNumbering::Apply(t.sitePlan, g.sites, w, h);
    return g;
}

GeomRect AutoShapeGeometry::TextRect(int type, double w, double h) const { return OfType(type).preset->TextRect(w, h); }

// The count is the plan's length, which can differ from the preset's own site count.
int AutoShapeGeometry::ConnectionSiteCount(int type) const { return static_cast<int>(OfType(type).sitePlan.size()); }

}  // namespace quillfen::standin
