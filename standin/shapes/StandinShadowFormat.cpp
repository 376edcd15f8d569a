/*
 * Keeps no shadow state of its own: every value lives in the owning shape's cold block and is read
 * or written there. Each accessor first passes the shape's Use check under its member name, so a
 * shape that is off raises before anything happens and injected faults armed on that member or
 * shape fire. Reads go through ReadTarget, which for a group is its first leaf, while writes go
 * through ForEachTarget to every leaf. The fore colour is a StandinColorFormat bound to the
 * shadow's foreColor field.
 */
#include "standin/shapes/StandinShadowFormat.h"

#include "runtime/VbError.h"
#include "standin/shapes/StandinShape.h"

namespace quillfen::standin {

StandinShadowFormat::StandinShadowFormat(StandinShape& shape)
    : shape_(shape), fore_(shape, "Shadow.ForeColor", [](StandinShape& s) -> long& { return s.cold_->shadow_.foreColor; }) {}

long StandinShadowFormat::Visible() {
    shape_.Use("Shadow.Visible");
    return shape_.ReadTarget().cold_->shadow_.visible;
}

void StandinShadowFormat::SetVisible(long triState) {
    shape_.Use("Shadow.Visible");
    // Any nonzero tri-state is stored as -1 and zero as 0.
    shape_.ForEachTarget([&](StandinShape& s) { s.cold_->shadow_.visible = triState ? -1 : 0; });
}

excel::ColorFormat& StandinShadowFormat::ForeColor() {
    shape_.Use("Shadow.ForeColor");
    return fore_;
}

float StandinShadowFormat::OffsetX() {
    shape_.Use("Shadow.OffsetX");
    return shape_.ReadTarget().cold_->shadow_.offsetX;
}

void StandinShadowFormat::SetOffsetX(float points) {
    shape_.Use("Shadow.OffsetX");
    shape_.ForEachTarget([&](StandinShape& s) { s.cold_->shadow_.offsetX = points; });
}

float StandinShadowFormat::OffsetY() {
    shape_.Use("Shadow.OffsetY");
    return shape_.ReadTarget().cold_->shadow_.offsetY;
}

void StandinShadowFormat::SetOffsetY(float points) {
    shape_.Use("Shadow.OffsetY");
    shape_.ForEachTarget([&](StandinShape& s) { s.cold_->shadow_.offsetY = points; });
}

float StandinShadowFormat::Transparency() {
    shape_.Use("Shadow.Transparency");
    return shape_.ReadTarget().cold_->shadow_.transparency;
}

void StandinShadowFormat::SetTransparency(float fraction) {
    shape_.Use("Shadow.Transparency");
    // Checked before any leaf changes, so a refused fraction leaves every member as it was.
    if (fraction < 0 || fraction > 1) throw VbError(vberr::kApplicationDefined, "The specified value is out of range.");
    shape_.ForEachTarget([&](StandinShape& s) { s.cold_->shadow_.transparency = fraction; });
}

}  // namespace quillfen::standin
