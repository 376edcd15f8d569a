/*
 * Reads and sets the single font kept in a shape's text state. Every member calls the shape's Use
 * first, and each setter except SetColor calls TextChanged after storing.
 */
#include "standin/shapes/StandinFont.h"

#include "runtime/VbError.h"
#include "standin/shapes/StandinShape.h"

namespace quillfen::standin {

namespace {
// Gives, e.g., "Unable to set the Size property of the Font class".
VbError Refused(const char* property) {
    return VbError(vberr::kApplicationDefined, std::string("Unable to set the ") + property + " property of the Font class");
}
}  // namespace

std::string StandinFont::Name() {
    shape_.Use("Font.Name");
    return shape_.cold_->text_.font.name;
}

void StandinFont::SetName(const std::string& name) {
    shape_.Use("Font.Name");
    // An empty name is refused; any other name is stored as given, without being checked against
    // installed fonts.
    if (name.empty()) throw Refused("Name");
    shape_.cold_->text_.font.name = name;
    shape_.TextChanged();
}

float StandinFont::Size() {
    shape_.Use("Font.Size");
    return static_cast<float>(shape_.cold_->text_.font.size);
}

void StandinFont::SetSize(float points) {
    shape_.Use("Font.Size");
    // Written as a negated range so that a NaN size, which fails both comparisons, is refused too.
    if (!(points >= 1 && points <= 409)) throw Refused("Size");
    shape_.cold_->text_.font.size = points;
    shape_.TextChanged();
}

bool StandinFont::Bold() {
    shape_.Use("Font.Bold");
    return shape_.cold_->text_.font.bold;
}

void StandinFont::SetBold(bool bold) {
    shape_.Use("Font.Bold");
    shape_.cold_->text_.font.bold = bold;
    shape_.TextChanged();
}

bool StandinFont::Italic() {
    shape_.Use("Font.Italic");
    return shape_.cold_->text_.font.italic;
}

void StandinFont::SetItalic(bool italic) {
    shape_.Use("Font.Italic");
    shape_.cold_->text_.font.italic = italic;
    shape_.TextChanged();
}

long StandinFont::Color() {
    shape_.Use("Font.Color");
    return shape_.cold_->text_.color;
}

void StandinFont::SetColor(long rgb) {
    shape_.Use("Font.Color");
    if (rgb < 0 || rgb > 0xFFFFFF) throw Refused("Color");
    shape_.cold_->text_.color = rgb;
}

}  // namespace quillfen::standin
