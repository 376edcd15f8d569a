/*
 * Turns a font name, weight and slant into a font file through fontconfig, loads that file's face
 * with FreeType and measures text from the face's unscaled metrics. Resolve maps a host name to a
 * metric-compatible family, asks fontconfig for it, falls back to DejaVu Sans, and caches the
 * answer by lowered name, bold and italic. FaceFor then loads one Face per file and face index and
 * caches it. TextWidth, LineHeight and Vertical all go through FaceFor and scale font units by
 * size over units per em. One mutex guards the caches.
 */
#include "platform/standin/drawing/FontTextMeasurer.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cctype>
#include <optional>

#include "platform/standin/drawing/Utf8.h"
#include "runtime/VbError.h"

namespace quillfen::standin {

namespace {

// fonts-wine installs its faces here, outside the folders fontconfig scans.
constexpr const char* kWineFontDir = "/usr/share/wine/fonts";
// Used when the mapped name has no face of its own, so every name ends at some file or Resolve
// throws.
constexpr const char* kFallbackFamily = "DejaVu Sans";

std::string Lower(std::string s) {
    // Bytes go through unsigned char because std::tolower on a negative char is undefined; "Arial"
    // and "ARIAL" then give the same key.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The host's font names and the families that stand in for them with the
// same metrics.
std::string FamilyFor(const std::string& name) {
    static const std::pair<const char*, const char*> kMap[] = {
        {"arial", "Liberation Sans"},          {"helvetica", "Liberation Sans"},
        {"times new roman", "Liberation Serif"}, {"courier new", "Liberation Mono"},
        {"calibri", "Carlito"},                {"tahoma", "Tahoma"},
    };
    // The lookup ignores case, so "Times New Roman" and "times new roman" both give Liberation
    // Serif; any other name comes back unchanged, in its own spelling.
    const std::string key = Lower(name);
    for (const auto& [host, family] : kMap) {
        if (key == host) return family;
    }
    return name;
}

}  // namespace

// A loaded FreeType face with its vertical metrics and a per-character advance cache, all in font
// units so one Face serves every point size.
struct FontTextMeasurer::Face {
    FT_Face face = nullptr;
    double unitsPerEm = 2048;
    double lineHeightUnits = 0;
    double ascentUnits = 0;   // above the baseline
    double descentUnits = 0;  // below the baseline, positive
    std::unordered_map<char32_t, double> advances;  // font units
};

FontTextMeasurer::FontTextMeasurer() {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) throw VbError(vberr::kApplicationDefined, "Font configuration could not be loaded");
    // The Wine folder joins this configuration as an application font directory, so its faces
    // match like installed ones.
    FcConfigAppFontAddDir(config, reinterpret_cast<const FcChar8*>(kWineFontDir));
    config_ = config;
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) throw VbError(vberr::kApplicationDefined, "FreeType could not be initialised");
    library_ = lib;
}

FontTextMeasurer::~FontTextMeasurer() {
    // Faces go before the library they were created from, since FT_Done_FreeType discards any face
    // still open.
    for (auto& [key, face] : faces_) {
        if (face->face) FT_Done_Face(face->face);
    }
    faces_.clear();
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
    if (config_) FcConfigDestroy(static_cast<FcConfig*>(config_));
}

const FontTextMeasurer& FontTextMeasurer::Instance() {
    // A function-local static, built once on first call even with several threads; if the
    // constructor throws, the next call tries again.
    static const FontTextMeasurer instance;
    return instance;
}

FontTextMeasurer::ResolvedFont FontTextMeasurer::Resolve(const FontSpec& font) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Italic is part of the key although FamilyFor ignores it, since bold and italic pick
    // different files of one family.
    const auto key = std::make_tuple(Lower(font.name), font.bold, font.italic);
    if (const auto it = resolved_.find(key); it != resolved_.end()) return it->second;

    // Gives the file fontconfig picks for a family, or nothing when the best match belongs to
    // another family.
    auto match = [&](const std::string& family) -> std::optional<ResolvedFont> {
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        FcPatternAddInteger(pattern, FC_WEIGHT, font.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, font.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcConfig* config = static_cast<FcConfig*>(config_);
        // Configuration rules such as aliases run first, then defaults fill whatever the pattern
        // leaves open, before FcFontMatch.
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* found = FcFontMatch(config, pattern, &result);
        FcPatternDestroy(pattern);
        if (!found) return std::nullopt;
        std::optional<ResolvedFont> out;
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch) {
            FcPatternGetInteger(found, FC_INDEX, 0, &index);
            // fontconfig always answers something; only a face of the family
            // asked for counts.
            FcChar8* fam = nullptr;
            // A face may declare several family names, for instance in several languages, so each
            // is checked; the first equal to the asked-for one, ignoring case, is kept in the
            // file's own spelling.
            for (int i = 0; FcPatternGetString(found, FC_FAMILY, i, &fam) == FcResultMatch; ++i) {
                if (Lower(reinterpret_cast<const char*>(fam)) == Lower(family)) {
                    out = ResolvedFont{reinterpret_cast<const char*>(file), index, reinterpret_cast<const char*>(fam)};
                    break;
                }
            }
        }
        FcPatternDestroy(found);
        return out;
    };

    // Example: "Calibri" bold asks for Carlito at bold weight; "No Such Font Anywhere" finds no
    // face of its own and falls to DejaVu Sans.
    std::optional<ResolvedFont> r = match(FamilyFor(font.name));
    if (!r) r = match(kFallbackFamily);
    if (!r) throw VbError(vberr::kApplicationDefined, "No font found for " + font.name);
    // Only successes are cached; a name that threw is tried again on the next call.
    resolved_[key] = *r;
    return *r;
}

FontTextMeasurer::Face& FontTextMeasurer::FaceFor(const FontSpec& font) const {
    // Resolve takes the mutex itself and std::mutex is not recursive, so the lock here is taken
    // only after it returns.
    const ResolvedFont r = Resolve(font);
    std::lock_guard<std::mutex> lock(mutex_);
    // Keyed by file and face index, so names that resolve to one file, such as Arial and
    // Helvetica, share one Face and its advance cache. A failed load leaves the slot empty, so the
    // next call reads the file again.
    auto& slot = faces_[{r.file, r.index}];
    if (!slot) {
        auto f = std::make_unique<Face>();
        if (FT_New_Face(static_cast<FT_Library>(library_), r.file.c_str(), r.index, &f->face) != 0) {
            throw VbError(vberr::kApplicationDefined, "Font file could not be read: " + r.file);
        }
        // A units-per-em of zero would divide every size by zero; 2048 is used then.
        f->unitsPerEm = f->face->units_per_EM > 0 ? f->face->units_per_EM : 2048;
        // The host lays a line out by the font's Windows metrics, which may
        // differ from the typographic ones FreeType reports: Tahoma 8 is
        // 9.66 pt high there, not 8.
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f->face, FT_SFNT_OS2));
        // FreeType marks an absent OS/2 table with version 0xFFFF; a table whose win ascent and
        // descent are both zero is passed over too.
        if (os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
            f->ascentUnits = os2->usWinAscent;
            f->descentUnits = os2->usWinDescent;
            f->lineHeightUnits = f->ascentUnits + f->descentUnits;
        } else {
            f->ascentUnits = f->face->ascender;
            // FreeType gives the descender as a negative number; negating it keeps descent
            // positive like usWinDescent.
            f->descentUnits = -f->face->descender;
            f->lineHeightUnits = f->face->height;
        }
        slot = std::move(f);
    }
    return *slot;
}

double FontTextMeasurer::TextWidth(std::string_view line, const FontSpec& font) const {
    Face& face = FaceFor(font);
    // Held for the whole loop, since the loop reads and fills the face's advance cache.
    std::lock_guard<std::mutex> lock(mutex_);
    auto& advances = face.advances;
    double units = 0;
    for (char32_t cp : DecodeUtf8(line)) {
        auto it = advances.find(cp);
        if (it == advances.end()) {
            // Unscaled advances: the width of a string is then exactly
            // proportional to the point size, with no hinting at any size.
            FT_Fixed adv = 0;
            // A character with no glyph maps to glyph index 0 and is measured by the font's
            // missing-glyph box; a failed FT_Get_Advance leaves 0, which is cached like any other
            // advance.
            const FT_UInt glyph = FT_Get_Char_Index(face.face, cp);
            FT_Get_Advance(face.face, glyph, FT_LOAD_NO_SCALE, &adv);
            it = advances.emplace(cp, static_cast<double>(adv)).first;
        }
        units += it->second;
    }
    // Example: "A" in Arial at 10 is 1366 units, so 1366 * 10 / 2048 = 6.669921875 points; an
    // empty line sums nothing and gives 0.
    return units * font.size / face.unitsPerEm;
}

double FontTextMeasurer::LineHeight(const FontSpec& font) const {
    const Face& face = FaceFor(font);
    // Example: Tahoma at 8 with win ascent 2049 and descent 423 is 2472 * 8 / 2048 = 9.65625
    // points.
    return face.lineHeightUnits * font.size / face.unitsPerEm;
}

FontTextMeasurer::VerticalMetrics FontTextMeasurer::Vertical(const FontSpec& font) const {
    const Face& face = FaceFor(font);
    const double scale = font.size / face.unitsPerEm;
    // Both scale like LineHeight, so ascent plus descent equals LineHeight for the same font.
    return {face.ascentUnits * scale, face.descentUnits * scale};
}

}  // namespace quillfen::standin
