#pragma once

#include <cstddef>
#include <cstdint>

namespace quillfen::standin::presettables {

// The preset geometry of the host's AutoShape types, compiled by the build
// (tools/presettables) from presetShapeDefinitions.xml and
// autoshape-types.tsv into the generated PresetTables.cpp: the program reads
// no geometry file.

struct Preset {
    const char* name;
    uint32_t offset;  // where its code starts in kWords
};

struct Type {
    const char* msoName;  // "msoShapeFlowchartProcess"
    uint32_t preset;      // index in kPresets
};

extern const int32_t kWords[];
extern const size_t kWordCount;
extern const double kNumbers[];
extern const size_t kNumberCount;
// By name, in byte order.
extern const Preset kPresets[];
extern const size_t kPresetCount;
// Index = type, 1 to 137 (0 unused).
extern const Type kTypes[];
extern const size_t kTypeCount;

}  // namespace quillfen::standin::presettables
