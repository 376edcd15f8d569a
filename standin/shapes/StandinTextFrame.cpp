#include "standin/shapes/StandinTextFrame.h"

#include <algorithm>

#include "runtime/VbError.h"
#include "standin/shapes/StandinCharacters.h"
#include "standin/shapes/StandinShape.h"

namespace quillfen::standin {

namespace {
// The host's automatic text margins.
constexpr float kAutoMarginSide = 7.2f;
constexpr float kAutoMarginEnd = 3.6f;

// Builds the refusal error for a property, e.g. "MarginTop" gives "Unable to set the MarginTop
// property of the TextFrame class".
VbError Refused(const char* property) {
    return VbError(vberr::kApplicationDefined, std::string("Unable to set the ") + property + " property of the TextFrame class");
}
// A linear search of the allowed list. Any value outside it throws before the caller writes, so a
// refused value never reaches the text state.
void OneOf(long value, std::initializer_list<long> allowed, const char* property) {
    if (std::find(allowed.begin(), allowed.end(), value) == allowed.end()) throw Refused(property);
}
}  // namespace

std::shared_ptr<excel::Characters> StandinTextFrame::Characters(long start, long length) {
    shape_.Use("TextFrame.Characters");
    // Start is 1-based. A start below 1, or a length below kToEnd, is refused before any
    // Characters object is made.
    if (start < 1 || length < kToEnd) throw VbError(vberr::kApplicationDefined, "Unable to get the Characters property of the TextFrame class");
    // The range is bound to the shape and keeps start and length exactly as given. Nothing here
    // checks them against the text's length.
    return std::make_shared<StandinCharacters>(shape_.Self(), start, length);
}

long StandinTextFrame::HorizontalAlignment() {
    shape_.Use("TextFrame.HorizontalAlignment");
    return shape_.cold_->text_.horizontalAlignment;
}

void StandinTextFrame::SetHorizontalAlignment(long alignment) {
    shape_.Use("TextFrame.HorizontalAlignment");
    OneOf(alignment, {-4131, -4108, -4152, -4130, -4117}, "HorizontalAlignment");
    shape_.cold_->text_.horizontalAlignment = alignment;
}

long StandinTextFrame::VerticalAlignment() {
    shape_.Use("TextFrame.VerticalAlignment");
    return shape_.cold_->text_.verticalAlignment;
}

void StandinTextFrame::SetVerticalAlignment(long alignment) {
    shape_.Use("TextFrame.VerticalAlignment");
    OneOf(alignment, {-4160, -4108, -4107, -4130, -4117}, "VerticalAlignment");
    shape_.cold_->text_.verticalAlignment = alignment;
}

long StandinTextFrame::ReadingOrder() {
    shape_.Use("TextFrame.ReadingOrder");
    return shape_.cold_->text_.readingOrder;
}

void StandinTextFrame::SetReadingOrder(long order) {
    shape_.Use("TextFrame.ReadingOrder");
    OneOf(order, {-5002, -5003, -5004}, "ReadingOrder");
    shape_.cold_->text_.readingOrder = order;
}

long StandinTextFrame::Orientation() {
    shape_.Use("TextFrame.Orientation");
    return shape_.cold_->text_.orientation;
}

void StandinTextFrame::SetOrientation(long orientation) {
    shape_.Use("TextFrame.Orientation");
    OneOf(orientation, {1, 2, 3, 5, 6, -4128, -4127, -4171, -4166}, "Orientation");
    shape_.cold_->text_.orientation = orientation;
}

bool StandinTextFrame::AutoMargins() {
    shape_.Use("TextFrame.AutoMargins");
    return shape_.cold_->text_.autoMargins;
}

void StandinTextFrame::SetAutoMargins(bool on) {
    shape_.Use("TextFrame.AutoMargins");
    TextState& t = shape_.cold_->text_;
    t.autoMargins = on;
    // Turning automatic margins on resets all four margins: left and right become 7.2, top and
    // bottom 3.6. Turning them off keeps whatever margins are current.
    if (on) {
        t.marginLeft = t.marginRight = kAutoMarginSide;
        t.marginTop = t.marginBottom = kAutoMarginEnd;
    }
    shape_.TextChanged();
}

void StandinTextFrame::SetMargin(float& margin, float points, const char* member) {
    shape_.Use(member);
    // Strips the "TextFrame." prefix for the error message, so "TextFrame.MarginTop" gives
    // "MarginTop". Every caller passes a name with that prefix.
    const std::string property = std::string(member).substr(std::string("TextFrame.").size());
    // A negative margin is refused before any state changes. Zero is allowed.
    if (points < 0) throw Refused(property.c_str());
    // An explicit margin ends the automatic ones.
    shape_.cold_->text_.autoMargins = false;
    // margin refers to one of the four fields of the same text_ record, chosen by the calling
    // setter.
    margin = points;
    shape_.TextChanged();
}

float StandinTextFrame::MarginLeft() {
    shape_.Use("TextFrame.MarginLeft");
    return shape_.cold_->text_.marginLeft;
}
void StandinTextFrame::SetMarginLeft(float points) {
    SetMargin(shape_.cold_->text_.marginLeft, points, "TextFrame.MarginLeft");
}
float StandinTextFrame::MarginRight() {
    shape_.Use("TextFrame.MarginRight");
    return shape_.cold_->text_.marginRight;
}
void StandinTextFrame::SetMarginRight(float points) {
    SetMargin(shape_.cold_->text_.marginRight, points, "TextFrame.MarginRight");
}
float StandinTextFrame::MarginTop() {
    shape_.Use("TextFrame.MarginTop");
    return shape_.cold_->text_.marginTop;
}
void StandinTextFrame::SetMarginTop(float points) {
    SetMargin(shape_.cold_->text_.marginTop, points, "TextFrame.MarginTop");
}
float StandinTextFrame::MarginBottom() {
    shape_.Use("TextFrame.MarginBottom");
    return shape_.cold_->text_.marginBottom;
}
void StandinTextFrame::SetMarginBottom(float points) {
    SetMargin(shape_.cold_->text_.marginBottom, points, "TextFrame.MarginBottom");
}

bool StandinTextFrame::AutoSize() {
    shape_.Use("TextFrame.AutoSize");
    // Only mode 1 reads as true, so a mode 2 set through TextFrame2 reads as false here.
    return shape_.cold_->text_.autoSize == 1;
}

void StandinTextFrame::SetAutoSize(bool on) {
    shape_.Use("TextFrame.AutoSize");
    // Writing false stores 0, which also replaces a mode 2 set through TextFrame2.
    shape_.cold_->text_.autoSize = on ? 1 : 0;
    // Only turning AutoSize on refits the shape. Turning it off leaves the current size.
    if (on) shape_.Refit();
}

}  // namespace quillfen::standin
