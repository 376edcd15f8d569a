/*
 * Reads and sets a shape's line. Each member calls Use with its own name, reads come from the
 * shape's ReadTarget, and writes go to every shape ForEachTarget visits. Each setter checks its
 * range before writing, so a refused value leaves every target as it was. The begin arrowhead has
 * only a style here, while the end one has a style, a length and a width.
 */
#include "standin/shapes/StandinLineFormat.h"

#include "runtime/VbError.h"
#include "standin/shapes/StandinShape.h"

namespace quillfen::standin {

namespace {
VbError OutOfRange() { return VbError(vberr::kApplicationDefined, "The specified value is out of range."); }
// Both bounds are inclusive: for a style of 1 to 5, 0 and 6 throw and 5 passes.
void InRange(long value, long low, long high) {
    if (value < low || value > high) throw OutOfRange();
}
}  // namespace

StandinLineFormat::StandinLineFormat(StandinShape& shape)
    : shape_(shape), fore_(shape, "Line.ForeColor", [](StandinShape& s) -> long& { return s.cold_->line_.foreColor; }) {}

long StandinLineFormat::Visible() {
    shape_.Use("Line.Visible");
    return shape_.ReadTarget().cold_->line_.visible;
}

void StandinLineFormat::SetVisible(long triState) {
    shape_.Use("Line.Visible");
    // Any nonzero tri-state is stored as -1, so reading after setting 1 answers -1.
    shape_.ForEachTarget([&](StandinShape& s) { s.cold_->line_.visible = triState ? -1 : 0; });
}

long StandinLineFormat::Style() {
    shape_.Use("Line.Style");
    return shape_.ReadTarget().cold_->line_.style;
}

void StandinLineFormat::SetStyle(long style) {
    shape_.Use("Line.Style");
    InRange(style, 1, 5);
    shape_.ForEachTarget([&](StandinShape& s) { s.cold_->line_.style = style; });
}

float StandinLineFormat::Weight() {
    shape_.Use("Line.Weight");
    return shape_.ReadTarget().cold_->line_.weight;
}

void StandinLineFormat::SetWeight(float points) {
    shape_.Use("Line.Weight");
    // The weight is checked by hand as a float, from 0 to 1584 points, because InRange takes
    // longs.
    if (points < 0 || points > 1584) throw OutOfRange();
    shape_.ForEachTarget([&](StandinShape& s) { s.cold_->line_.weight = points; });
}

long StandinLineFormat::DashStyle() {
    shape_.Use("Line.DashStyle");
    return shape_.ReadTarget().cold_->line_.dashStyle;
}

void StandinLineFormat::SetDashStyle(long dashStyle) {
    shape_.Use("Line.DashStyle");
    InRange(dashStyle, 1, 12);
    shape_.ForEachTarget([&](StandinShape& s) { s.cold_->line_.dashStyle = dashStyle; });
}

excel::ColorFormat& StandinLineFormat::ForeColor() {
    shape_.Use("Line.ForeColor");
    return fore_;
}

long StandinLineFormat::BeginArrowheadStyle() {
    shape_.Use("Line.BeginArrowheadStyle");
    return shape_.ReadTarget().cold_->line_.beginArrowheadStyle;
}

void StandinLineFormat::SetBeginArrowheadStyle(long style) {
    shape_.Use("Line.BeginArrowheadStyle");
    // Begin and end arrowhead styles share the range 1 to 6.
    InRange(style, 1, 6);
    shape_.ForEachTarget([&](StandinShape& s) { s.cold_->line_.beginArrowheadStyle = style; });
}

long StandinLineFormat::EndArrowheadStyle() {
    shape_.Use("Line.EndArrowheadStyle");
    return shape_.ReadTarget().cold_->line_.endArrowheadStyle;
}

void StandinLineFormat::SetEndArrowheadStyle(long style) {
    shape_.Use("Line.EndArrowheadStyle");
    InRange(style, 1, 6);
    shape_.ForEachTarget([&](StandinShape& s) { s.cold_->line_.endArrowheadStyle = style; });
}

long StandinLineFormat::EndArrowheadLength() {
    shape_.Use("Line.EndArrowheadLength");
    return shape_.ReadTarget().cold_->line_.endArrowheadLength;
}

void StandinLineFormat::SetEndArrowheadLength(long length) {
    shape_.Use("Line.EndArrowheadLength");
    // Arrowhead length and width both run from 1 to 3; e.g. 4 throws before any target is written.
    InRange(length, 1, 3);
    shape_.ForEachTarget([&](StandinShape& s) { s.cold_->line_.endArrowheadLength = length; });
}

long StandinLineFormat::EndArrowheadWidth() {
    shape_.Use("Line.EndArrowheadWidth");
    return shape_.ReadTarget().cold_->line_.endArrowheadWidth;
}

void StandinLineFormat::SetEndArrowheadWidth(long width) {
    shape_.Use("Line.EndArrowheadWidth");
    InRange(width, 1, 3);
    shape_.ForEachTarget([&](StandinShape& s) { s.cold_->line_.endArrowheadWidth = width; });
}

}  // namespace quillfen::standin
