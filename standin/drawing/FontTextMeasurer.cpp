#include "standin/drawing/FontTextMeasurer.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cctype>
#include <optional>
#include <utility>

#include "runtime/VbError.h"
#include "standin/drawing/Utf8.h"

namespace quillfen::standin {

namespace {

// fonts-wine installs its faces here, outside the folders fontconfig scans.
constexpr const char* kWineFontDir = "/usr/share/wine/fonts";
// What fontconfig's rules give a name they do not know.
constexpr const char* kUnknownFamily = "sans-serif";

std::string Lower(std::string_view text) {
    std::string s(text);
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
    const std::string key = Lower(name);
    for (const auto& [host, family] : kMap) {
        if (key == host) return family;
    }
    return name;
}

// Whether a name is longer than any the host selects a face by, counted in
// characters (UTF-8), without reading more of it than the bound needs.
bool BeyondFaceName(std::string_view name) {
    constexpr size_t most = FontTextMeasurer::kMaxFaceNameLength;
    if (name.size() <= most) return false;
    if (name.size() > 4 * most) return true;
    size_t chars = 0;
    for (unsigned char c : name) chars += (c & 0xC0) != 0x80;
    return chars > most;
}

// Characters that take an advance but show nothing; no face is looked for.
bool IsControl(char32_t cp) { return cp < 0x20 || cp == 0x7F; }

}  // namespace

struct FontTextMeasurer::Face {
    ResolvedFont resolved;
    FT_Face face = nullptr;
    double unitsPerEm = 2048;
    double lineHeightUnits = 0;
    double ascentUnits = 0;   // above the baseline
    double descentUnits = 0;  // below the baseline, positive
};

struct FontTextMeasurer::Font {
    Face* primary = nullptr;
    std::unordered_map<char32_t, CharInfo> chars;
    // The installed faces in fontconfig's order of preference for this font,
    // with what they cover; found the first time a character is missing.
    bool sorted = false;
    std::vector<std::pair<ResolvedFont, FcCharSet*>> fallbacks;
    std::string family;  // asked of fontconfig
    bool bold = false;
    bool italic = false;
    ~Font() {
        for (auto& f : fallbacks) FcCharSetDestroy(f.second);
    }
};

FontTextMeasurer::FontTextMeasurer() {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) throw VbError(vberr::kApplicationDefined, "Font configuration could not be loaded");
    FcConfigAppFontAddDir(config, reinterpret_cast<const FcChar8*>(kWineFontDir));
    config_ = config;
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) throw VbError(vberr::kApplicationDefined, "FreeType could not be initialised");
    library_ = lib;
}

FontTextMeasurer::~FontTextMeasurer() {
    fonts_.clear();
    for (auto& [key, face] : faces_) {
        if (face->face) FT_Done_Face(face->face);
    }
    faces_.clear();
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
    if (config_) FcConfigDestroy(static_cast<FcConfig*>(config_));
}

const FontTextMeasurer& FontTextMeasurer::Instance() {
    static const FontTextMeasurer instance;
    return instance;
}

namespace {

// A pattern for the family in the style, as fontconfig completes it.
FcPattern* PatternFor(FcConfig* config, const std::string& family, bool bold, bool italic) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    return pattern;
}

bool FileOf(FcPattern* found, FontTextMeasurer::ResolvedFont& out) {
    FcChar8* file = nullptr;
    FcChar8* family = nullptr;
    int index = 0;
    if (FcPatternGetString(found, FC_FILE, 0, &file) != FcResultMatch) return false;
    FcPatternGetInteger(found, FC_INDEX, 0, &index);
    out.file = reinterpret_cast<const char*>(file);
    out.index = index;
    out.family = FcPatternGetString(found, FC_FAMILY, 0, &family) == FcResultMatch ? reinterpret_cast<const char*>(family) : "";
    return true;
}

}  // namespace

// Called with the lock held. The face fontconfig matches for the family:
// the family's own where the machine has it, else the one its rules put
// in its place (a serif for Georgia, the default sans-serif face for a
// name they do not know), as the host substitutes a font it lacks.
FontTextMeasurer::ResolvedFont FontTextMeasurer::Match(const std::string& family, bool bold, bool italic) const {
    FcConfig* config = static_cast<FcConfig*>(config_);
    FcPattern* pattern = PatternFor(config, family, bold, italic);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (!found) return {};
    ResolvedFont out;
    if (!FileOf(found, out)) out = {};
    FcPatternDestroy(found);
    return out;
}

// Called with the lock held.
FontTextMeasurer::Face& FontTextMeasurer::OpenFace(const ResolvedFont& r) const {
    auto& slot = faces_[{r.file, r.index}];
    if (!slot) {
        auto f = std::make_unique<Face>();
        f->resolved = r;
        if (FT_New_Face(static_cast<FT_Library>(library_), r.file.c_str(), r.index, &f->face) != 0) {
            slot.reset();
            throw VbError(vberr::kApplicationDefined, "Font file could not be read: " + r.file);
        }
        f->unitsPerEm = f->face->units_per_EM > 0 ? f->face->units_per_EM : 2048;
        // The host lays a line out by the font's Windows metrics, which may
        // differ from the typographic ones FreeType reports: Tahoma 8 is
        // 9.66 pt high there, not 8.
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f->face, FT_SFNT_OS2));
        if (os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
            f->ascentUnits = os2->usWinAscent;
            f->descentUnits = os2->usWinDescent;
            f->lineHeightUnits = f->ascentUnits + f->descentUnits;
        } else {
            f->ascentUnits = f->face->ascender;
            f->descentUnits = -f->face->descender;
            f->lineHeightUnits = f->face->height;
        }
        slot = std::move(f);
    }
    return *slot;
}

// Called with the lock held. Each name is resolved once: a measurement of
// the same font again costs one lookup of its name, however long the text.
FontTextMeasurer::Font& FontTextMeasurer::FontFor(const FontSpec& spec) const {
    const bool beyond = BeyondFaceName(spec.name);
    std::string key = beyond ? std::string() : spec.name;
    key.push_back(beyond ? '\1' : '\0');
    key.push_back(static_cast<char>('0' + (spec.bold ? 1 : 0) + (spec.italic ? 2 : 0)));
    auto& slot = fonts_[key];
    if (slot) return *slot;
    auto font = std::make_unique<Font>();
    font->bold = spec.bold;
    font->italic = spec.italic;
    font->family = beyond ? kUnknownFamily : FamilyFor(spec.name);
    const ResolvedFont r = Match(font->family, spec.bold, spec.italic);
    if (r.file.empty()) {
        fonts_.erase(key);
        throw VbError(vberr::kApplicationDefined, "No font found for " + (beyond ? spec.name.substr(0, 40) + "..." : spec.name));
    }
    try {
        font->primary = &OpenFace(r);
    } catch (...) {
        fonts_.erase(key);
        throw;
    }
    slot = std::move(font);
    return *slot;
}

// Called with the lock held: the first face in fontconfig's order for the
// font that has the character; null when none has it.
FontTextMeasurer::Face* FontTextMeasurer::Fallback(Font& font, char32_t cp) const {
    if (!font.sorted) {
        font.sorted = true;
        FcConfig* config = static_cast<FcConfig*>(config_);
        FcPattern* pattern = PatternFor(config, font.family, font.bold, font.italic);
        FcResult result = FcResultNoMatch;
        FcFontSet* set = FcFontSort(config, pattern, FcTrue, nullptr, &result);
        FcPatternDestroy(pattern);
        for (int i = 0; set != nullptr && i < set->nfont; ++i) {
            ResolvedFont r;
            FcCharSet* chars = nullptr;
            if (!FileOf(set->fonts[i], r) || FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &chars) != FcResultMatch) continue;
            font.fallbacks.emplace_back(std::move(r), FcCharSetCopy(chars));
        }
        if (set != nullptr) FcFontSetDestroy(set);
    }
    for (const auto& [r, chars] : font.fallbacks) {
        if (!FcCharSetHasChar(chars, cp)) continue;
        Face& face = OpenFace(r);
        // What fontconfig says a file covers, FreeType must find too.
        if (FT_Get_Char_Index(face.face, cp) != 0) return &face;
    }
    return nullptr;
}

// Called with the lock held.
const FontTextMeasurer::CharInfo& FontTextMeasurer::Char(Font& font, char32_t cp) const {
    auto it = font.chars.find(cp);
    if (it != font.chars.end()) return it->second;
    CharInfo info;
    info.face = font.primary;
    info.glyph = FT_Get_Char_Index(font.primary->face, cp);
    if (info.glyph == 0 && !IsControl(cp)) {
        if (Face* other = Fallback(font, cp)) {
            info.face = other;
            info.glyph = FT_Get_Char_Index(other->face, cp);
        }
    }
    // Unscaled advances: the width of a string is then exactly proportional
    // to the point size, with no hinting at any size.
    FT_Fixed adv = 0;
    FT_Get_Advance(info.face->face, info.glyph, FT_LOAD_NO_SCALE, &adv);
    info.advanceUnits = static_cast<double>(adv);
    return font.chars.emplace(cp, info).first->second;
}

FontTextMeasurer::ResolvedFont FontTextMeasurer::Resolve(const FontSpec& font) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return FontFor(font).primary->resolved;
}

double FontTextMeasurer::TextWidth(std::string_view line, const FontSpec& spec) const {
    std::lock_guard<std::mutex> lock(mutex_);
    Font& font = FontFor(spec);
    // Units summed per face, then scaled by the face's em.
    double units = 0;
    std::vector<std::pair<const Face*, double>> others;
    for (char32_t cp : DecodeUtf8(line)) {
        const CharInfo& c = Char(font, cp);
        if (c.face == font.primary) {
            units += c.advanceUnits;
            continue;
        }
        auto it = std::find_if(others.begin(), others.end(), [&](const auto& o) { return o.first == c.face; });
        if (it == others.end()) it = others.insert(others.end(), {c.face, 0.0});
        it->second += c.advanceUnits;
    }
    double width = units * spec.size / font.primary->unitsPerEm;
    for (const auto& [face, faceUnits] : others) width += faceUnits * spec.size / face->unitsPerEm;
    return width;
}

std::vector<FontTextMeasurer::PlacedChar> FontTextMeasurer::Layout(std::string_view line, const FontSpec& spec) const {
    std::lock_guard<std::mutex> lock(mutex_);
    Font& font = FontFor(spec);
    std::vector<PlacedChar> out;
    for (char32_t cp : DecodeUtf8(line)) {
        const CharInfo& c = Char(font, cp);
        const double scale = spec.size / c.face->unitsPerEm;
        // The face's own design says whether it is italic (or oblique);
        // one that is not is slanted for an italic font, a fallback face
        // as much as the font's own.
        const bool upright = (c.face->face->style_flags & FT_STYLE_FLAG_ITALIC) == 0;
        out.push_back(PlacedChar{&c.face->resolved, c.glyph, c.advanceUnits * scale, IsControl(cp),
                                 font.italic && upright ? kObliqueSlant : 0.0});
    }
    return out;
}

double FontTextMeasurer::LineHeight(const FontSpec& spec) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Face& face = *FontFor(spec).primary;
    return face.lineHeightUnits * spec.size / face.unitsPerEm;
}

FontTextMeasurer::VerticalMetrics FontTextMeasurer::Vertical(const FontSpec& spec) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Face& face = *FontFor(spec).primary;
    const double scale = spec.size / face.unitsPerEm;
    return {face.ascentUnits * scale, face.descentUnits * scale};
}

}  // namespace quillfen::standin
