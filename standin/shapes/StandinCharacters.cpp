/*
 * Reads and edits a run of a shape's text, held as UTF-32 code points and passed in and out as
 * UTF-8. Each public member calls the shape's Use first and works out the run afresh from the
 * current text through Run, so a run longer than the text is cut off at its end. Edits end with
 * TextChanged.
 */
#include "standin/shapes/StandinCharacters.h"

#include <algorithm>

#include "platform/excel/TextFrame.h"
#include "runtime/VbError.h"
#include "standin/drawing/Utf8.h"
#include "standin/shapes/StandinShape.h"
#include "standin/shapes/StandinTextFrame.h"

namespace quillfen::standin {

namespace {
// Before version 12 the host takes at most this many characters at once.
constexpr size_t kOldHostLimit = 255;
}  // namespace

std::pair<size_t, size_t> StandinCharacters::Run() const {
    const size_t len = shape_->cold_->text_.text.size();
    const size_t first = std::min(static_cast<size_t>(start_ - 1), len);
    // Example: with 5 characters, start 2 and length 3 give first 1 and count min(3, 4) = 3; with
    // kToEnd the count is 5 - 1 = 4.
    const size_t count = length_ == excel::TextFrame::kToEnd ? len - first : std::min(static_cast<size_t>(length_), len - first);
    return {first, count};
}

std::string StandinCharacters::Text() {
    shape_->Use("Characters.Text");
    const auto [first, count] = Run();
    return EncodeUtf8(shape_->cold_->text_.text.substr(first, count));
}

void StandinCharacters::Replace(const std::string& text, const char* member) {
    const std::u32string chars = DecodeUtf8(text);
    // The limit counts decoded code points and is checked before anything changes, so a refused
    // text leaves the run as it was.
    if (!shape_->IsVersion12() && chars.size() > kOldHostLimit) {
        throw VbError(vberr::kApplicationDefined, std::string(member) + " of the Characters class failed");
    }
    const auto [first, count] = Run();
    shape_->cold_->text_.text.replace(first, count, chars);
    shape_->TextChanged();
}

void StandinCharacters::SetText(const std::string& text) {
    shape_->Use("Characters.Text");
    Replace(text, "Unable to set the Text property");
}

long StandinCharacters::Count() {
    shape_->Use("Characters.Count");
    return static_cast<long>(Run().second);
}

void StandinCharacters::Insert(const std::string& text) {
    shape_->Use("Characters.Insert");
    // Like SetText, this replaces the run's characters with the text; only the failure message
    // differs.
    Replace(text, "Insert method");
}

void StandinCharacters::Delete() {
    shape_->Use("Characters.Delete");
    const auto [first, count] = Run();
    shape_->cold_->text_.text.erase(first, count);
    shape_->TextChanged();
}

excel::Font& StandinCharacters::Font() {
    shape_->Use("Characters.Font");
    return shape_->cold_->textFrame_->FontOf();
}

}  // namespace quillfen::standin
