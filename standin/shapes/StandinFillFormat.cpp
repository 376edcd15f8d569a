/*
 * Reads and sets a shape's fill. Reads come from the shape's ReadTarget, writes go to every shape
 * ForEachTarget visits, and each member first calls Use with its own name. Ranges are checked
 * before any shape is written, so a refused value changes nothing.
 */
#include "standin/shapes/StandinFillFormat.h"

#include "runtime/VbError.h"
#include "standin/shapes/StandinShape.h"

namespace quillfen::standin {

namespace {
VbError OutOfRange() { return VbError(vberr::kApplicationDefined, "The specified value is out of range."); }
}  // namespace

// The lambdas capture nothing, so they convert to the colour format's function-pointer Accessor;
// each answers the field of the shape it is handed, not of shape_.
StandinFillFormat::StandinFillFormat(StandinShape& shape)
    : shape_(shape),
      fore_(shape, "Fill.ForeColor", [](StandinShape& s) -> long& { return s.cold_->fill_.foreColor; }),
      back_(shape, "Fill.BackColor", [](StandinShape& s) -> long& { return s.cold_->fill_.backColor; }) {}

long StandinFillFormat::Visible() {
    shape_.Use("Fill.Visible");
    return shape_.ReadTarget().cold_->fill_.visible;
}

void StandinFillFormat::SetVisible(long triState) {
    shape_.Use("Fill.Visible");
    // Any nonzero value is stored as -1, so 1 and -1 both read back as -1.
    shape_.ForEachTarget([&](StandinShape& s) { s.cold_->fill_.visible = triState ? -1 : 0; });
}

void StandinFillFormat::Solid() {
    shape_.Use("Fill.Solid");
    shape_.ForEachTarget([](StandinShape& s) {
        s.cold_->fill_.type = 1;
        s.cold_->fill_.visible = -1;
    });
}

void StandinFillFormat::TwoColorGradient(long style, long variant) {
    shape_.Use("Fill.TwoColorGradient");
    // Style runs from 1 to 7 and variant from 1 to 4; e.g. style 8 throws before type or
    // visibility change on any target.
    if (style < 1 || style > 7 || variant < 1 || variant > 4) throw OutOfRange();
    shape_.ForEachTarget([&](StandinShape& s) {
        s.cold_->fill_.type = 3;
        s.cold_->fill_.visible = -1;
        s.cold_->fill_.gradientStyle = style;
        s.cold_->fill_.gradientVariant = variant;
    });
}

long StandinFillFormat::Type() {
    shape_.Use("Fill.Type");
    return shape_.ReadTarget().cold_->fill_.type;
}

excel::ColorFormat& StandinFillFormat::ForeColor() {
    shape_.Use("Fill.ForeColor");
    return fore_;
}

excel::ColorFormat& StandinFillFormat::BackColor() {
    shape_.Use("Fill.BackColor");
    return back_;
}

float StandinFillFormat::Transparency() {
    shape_.Use("Fill.Transparency");
    return shape_.ReadTarget().cold_->fill_.transparency;
}

void StandinFillFormat::SetTransparency(float fraction) {
    shape_.Use("Fill.Transparency");
    if (fraction < 0 || fraction > 1) throw OutOfRange();
    shape_.ForEachTarget([&](StandinShape& s) { s.cold_->fill_.transparency = fraction; });
}

}  // namespace quillfen::standin
