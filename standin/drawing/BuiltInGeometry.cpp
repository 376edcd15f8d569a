// The program's geometry: the tables the build compiled from the preset
// definitions (PresetTables.h), read without parsing any file.
#include <algorithm>
#include <cstring>
#include <span>

#include "runtime/VbError.h"
#include "standin/drawing/AutoShapeGeometry.h"
#include "standin/drawing/PresetTables.h"

namespace quillfen::standin {

namespace {

// Binary search in strcmp order, so kPresets must be sorted ascending by name; lower_bound gives
// the first entry not below name, and only an exact match is returned, else nullptr.
const presettables::Preset* FindPreset(const std::string& name) {
    const auto* end = presettables::kPresets + presettables::kPresetCount;
    const auto* it = std::lower_bound(presettables::kPresets, end, name,
                                      [](const presettables::Preset& p, const std::string& n) { return std::strcmp(p.name, n.c_str()) < 0; });
    return it != end && name == it->name ? it : nullptr;
}

std::unique_ptr<PresetGeometry> FromTables(const std::string& name) {
    const presettables::Preset* preset = FindPreset(name);
    // An unknown name, or an offset past the word table, throws before any span is built.
    if (preset == nullptr || preset->offset >= presettables::kWordCount)
        throw VbError(vberr::kApplicationDefined, "Unknown preset shape " + name);
    // The span runs from the preset's offset to the end of the whole word table, not to the next
    // preset; the number table goes in whole.
    std::span<const int32_t> words(presettables::kWords + preset->offset, presettables::kWordCount - preset->offset);
    return std::make_unique<PresetGeometry>(
        PresetGeometry::Decode(name, words, std::span<const double>(presettables::kNumbers, presettables::kNumberCount)));
}

}  // namespace

AutoShapeGeometry::AutoShapeGeometry(BuiltIn) {
    presetOfType_.assign(kLastType + 1, std::string());
    msoNameOfType_.assign(kLastType + 1, std::string());
    // Types past the type table, or whose preset index is out of range, are skipped and keep an
    // empty name.
    for (int t = kFirstType; t <= kLastType && static_cast<size_t>(t) < presettables::kTypeCount; ++t) {
        const presettables::Type& type = presettables::kTypes[t];
        if (type.preset >= presettables::kPresetCount) continue;
        presetOfType_[static_cast<size_t>(t)] = presettables::kPresets[type.preset].name;
        msoNameOfType_[static_cast<size_t>(t)] = type.msoName;
    }
    // Every type in range must end with a preset, so a gap in the tables throws at construction.
    for (int t = kFirstType; t <= kLastType; ++t)
        if (presetOfType_[static_cast<size_t>(t)].empty())
            throw VbError(vberr::kApplicationDefined, "No preset for AutoShape type " + std::to_string(t));
    fromTables_ = FromTables;
    types_ = std::make_unique<TypeGeometry[]>(kLastType + 1);
}

const AutoShapeGeometry& AutoShapeGeometry::Instance() {
    // Built on the first call; if the constructor throws, the next call tries again.
    static const AutoShapeGeometry instance{BuiltIn{}};
    return instance;
}

}  // namespace quillfen::standin
