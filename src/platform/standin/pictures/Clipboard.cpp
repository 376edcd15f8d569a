/*
 * Keeps clipboard contents in memory: byte blocks keyed by format number, render callbacks run on
 * first read, and names registered for private formats. Open and Close guard the calls that change
 * contents, while reads go through GetData, which treats bitmap and device-independent bitmap as
 * one another and turns a delayed block into a stored one. The picture and text helpers each wrap
 * a whole open, change or read, close round. Every change and successful read is logged in order
 * and passed on to a listener if one is set.
 */
#include "platform/standin/pictures/Clipboard.h"

#include "platform/os/Picture.h"
#include "runtime/VbError.h"
#include "runtime/VbRules.h"

namespace quillfen::standin {

namespace {
constexpr long kCannotOpenClipboard = 521;
}

// The entry is logged before the listener runs, so a listener that reads Traffic() already sees
// it.
void Clipboard::Note(const std::string& what) {
    traffic_.push_back(what);
    if (listener_) listener_(what);
}

bool Clipboard::Open() {
    // A second Open before Close fails just as a busy clipboard does.
    if (busy_ || open_) return false;
    open_ = true;
    return true;
}

bool Clipboard::Empty() {
    if (!open_) return false;
    blocks_.clear();
    delayed_.clear();
    Note("empty");
    return true;
}

// Format names are matched without regard to case, as the system does.
unsigned Clipboard::RegisterFormat(const std::string& name) {
    for (const auto& [known, id] : registered_)
        if (VbRules::TextEquals(known, name)) return id;
    // The first spelling is kept. Example: "Rich Text" gets 0xC000, "rich text" then gets 0xC000
    // again, and the next new name 0xC001.
    registered_[name] = nextFormat_;
    return nextFormat_++;
}

std::string Clipboard::FormatName(unsigned format) const {
    for (const auto& [name, id] : registered_)
        if (id == format) return name;
    return "";
}

bool Clipboard::SetData(unsigned format, std::vector<uint8_t> data) {
    if (!open_ || refuse_) return false;
    // Dropping a pending render keeps a format from being both stored and delayed, so a later read
    // returns this block, not the render's.
    delayed_.erase(format);
    blocks_[format] = std::move(data);
    Note("set " + std::to_string(format));
    return true;
}

bool Clipboard::HasFormat(unsigned format) const {
    auto has = [&](unsigned f) { return blocks_.count(f) != 0 || delayed_.count(f) != 0; };
    // The system offers a bitmap for a device-independent bitmap and back.
    if (format == os::kClipBitmap) return has(os::kClipBitmap) || has(os::kClipDib);
    if (format == os::kClipDib) return has(os::kClipDib) || has(os::kClipBitmap);
    return has(format);
}

std::optional<std::vector<uint8_t>> Clipboard::GetData(unsigned format) {
    // Example: a bitmap is asked for but only a DIB is held, so the DIB is read; if neither is
    // held, the next line turns the request back into a bitmap and the read finds nothing.
    if (format == os::kClipBitmap && !blocks_.count(format) && !delayed_.count(format)) format = os::kClipDib;
    if (format == os::kClipDib && !blocks_.count(format) && !delayed_.count(format)) format = os::kClipBitmap;
    if (auto d = delayed_.find(format); d != delayed_.end()) {
        // The render runs once; its result is stored and the callback dropped, so later reads
        // return the same bytes without calling it again.
        blocks_[format] = d->second();
        delayed_.erase(d);
    }
    const auto it = blocks_.find(format);
    if (it == blocks_.end()) return std::nullopt;
    Note("read " + std::to_string(format));
    // Reads need no Open, and the block is returned as a copy, so the stored one stays as it was.
    return it->second;
}

std::vector<unsigned> Clipboard::Formats() const {
    std::vector<unsigned> out;
    for (const auto& [f, _] : blocks_) out.push_back(f);
    // SetData, SetDelayed and GetData each remove the other map's entry, so no format is in both
    // and the list has no repeats: stored formats in ascending order, then delayed ones.
    for (const auto& [f, _] : delayed_) out.push_back(f);
    return out;
}

void Clipboard::OpenOrRaise() {
    if (!Open()) throw VbError(kCannotOpenClipboard, "Can't open Clipboard");
}

void Clipboard::SetPicture(const os::Picture& picture) {
    // Checked before opening, so an invalid picture leaves the clipboard closed and untouched.
    if (picture.Type() != os::PictureType::kBitmap) throw VbError(vberr::kInvalidPicture, "Invalid picture");
    OpenOrRaise();
    Empty();
    SetData(os::kClipDib, picture.ToDib());
    Close();
}

std::shared_ptr<os::Picture> Clipboard::GetPicture() {
    OpenOrRaise();
    const auto dib = GetData(os::kClipDib);
    Close();
    // GetData falls back to a bitmap block when no DIB is held, and either kind is decoded as a
    // DIB.
    return dib ? os::Picture::FromDib(*dib) : nullptr;
}

std::shared_ptr<os::Picture> Clipboard::GetPictureOf(unsigned format) {
    if (format != os::kClipBitmap && format != os::kClipDib) return nullptr;
    OpenOrRaise();
    const auto dib = GetData(format);
    Close();
    return dib ? os::Picture::FromDib(*dib) : nullptr;
}

void Clipboard::SetText(const std::string& text) {
    OpenOrRaise();
    Empty();
    std::vector<uint8_t> bytes(text.begin(), text.end());
    // A terminating zero is stored, and GetText cuts at the first zero, so "a" is kept as the
    // bytes 'a', 0 and reads back as "a".
    bytes.push_back(0);
    SetData(os::kClipText, std::move(bytes));
    Close();
}

std::string Clipboard::GetText() {
    OpenOrRaise();
    const auto bytes = GetData(os::kClipText);
    Close();
    if (!bytes) return "";
    std::string text(bytes->begin(), bytes->end());
    if (const auto nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
    return text;
}

void Clipboard::SetDelayed(unsigned format, std::function<std::vector<uint8_t>()> render) {
    // Unlike SetData this needs no Open and replaces every block, stored or delayed.
    blocks_.clear();
    delayed_.clear();
    delayed_[format] = std::move(render);
    Note("set " + std::to_string(format) + " (delayed)");
}

}  // namespace quillfen::standin
