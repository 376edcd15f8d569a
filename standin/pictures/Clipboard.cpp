/*
 * Keeps numbered blocks in an ordered list of entries. A block is stored either as data or as a
 * renderer that runs on the first read and is then dropped. Writing needs Open first; the picture
 * and text helpers open, write or read, and close on their own. A request for a bitmap or a
 * device-independent bitmap is answered by the other when only that one is held. Every change and
 * successful read is appended to a traffic log and passed to an optional listener.
 */
#include "standin/pictures/Clipboard.h"

#include "platform/os/Picture.h"
#include "runtime/VbError.h"
#include "runtime/VbRules.h"

namespace quillfen::standin {

namespace {

// Raised by OpenOrRaise when the clipboard is busy or already open.
constexpr long kCannotOpenClipboard = 521;

// Only these four formats may carry a picture; PutPicture and GetPictureOf reject every other
// number.
bool IsPictureFormat(unsigned format) {
    return format == os::kClipBitmap || format == os::kClipDib || format == os::kClipMetafilePicture ||
           format == os::kClipEnhancedMetafile;
}

// Bitmap and device-independent bitmap both fall to the default and read back as kBitmap.
os::PictureType TypeOfFormat(unsigned format) {
    switch (format) {
        case os::kClipMetafilePicture: return os::PictureType::kMetafile;
        case os::kClipEnhancedMetafile: return os::PictureType::kEnhancedMetafile;
        default: return os::PictureType::kBitmap;
    }
}

}  // namespace

void Clipboard::Note(const std::string& what) {
    // The line is logged before the listener runs, so the listener already finds it in Traffic().
    traffic_.push_back(what);
    if (listener_) listener_(what);
}

bool Clipboard::Open() {
    // Not re-entrant: a second Open before Close fails, just as when another program holds the
    // clipboard.
    if (busy_ || open_) return false;
    open_ = true;
    return true;
}

bool Clipboard::Empty() {
    // Nothing is cleared and nothing is logged unless the clipboard is open.
    if (!open_) return false;
    entries_.clear();
    Note("empty");
    return true;
}

// Format names are matched without regard to case, as the system does.
unsigned Clipboard::RegisterFormat(const std::string& name) {
    // The map is keyed by exact spelling, so the first spelling is kept and a later one in another
    // case gets the same number. For example "A" gets 0xC000, "B" gets 0xC001, and "a" returns
    // 0xC000.
    for (const auto& [known, id] : registered_)
        if (VbRules::TextEquals(known, name)) return id;
    registered_[name] = nextFormat_;
    return nextFormat_++;
}

std::string Clipboard::FormatName(unsigned format) const {
    // A linear scan over the names; an unregistered or standard number gives "".
    for (const auto& [name, id] : registered_)
        if (id == format) return name;
    return "";
}

Clipboard::Entry* Clipboard::Find(unsigned format) {
    for (Entry& e : entries_)
        if (e.format == format) return &e;
    return nullptr;
}

const Clipboard::Entry* Clipboard::Find(unsigned format) const {
    for (const Entry& e : entries_)
        if (e.format == format) return &e;
    return nullptr;
}

unsigned Clipboard::Source(unsigned format) const {
    // For example, asking for the bitmap when only a DIB is held returns the DIB's number. When
    // neither is held, the requested number comes back and the later Find fails.
    if (Find(format)) return format;
    // The system offers a bitmap for a device-independent bitmap and back.
    if (format == os::kClipBitmap && Find(os::kClipDib)) return os::kClipDib;
    if (format == os::kClipDib && Find(os::kClipBitmap)) return os::kClipBitmap;
    return format;
}

bool Clipboard::SetData(unsigned format, std::vector<uint8_t> data) {
    if (!open_ || refuse_) return false;
    auto block = std::make_shared<const std::vector<uint8_t>>(std::move(data));
    // Replacing a block keeps the entry's place in Formats() and drops any renderer still waiting.
    if (Entry* e = Find(format)) {
        e->data = std::move(block);
        e->render = nullptr;
    } else {
        entries_.push_back({format, std::move(block), nullptr});
    }
    Note("set " + std::to_string(format));
    return true;
}

bool Clipboard::Offer(unsigned format, Renderer render) {
    if (!render) return false;
    // Adapts the copying renderer: a nullopt result becomes a null block, which reads as absent.
    return OfferShared(format, [render = std::move(render)]() -> Block {
        auto data = render();
        return data ? std::make_shared<const std::vector<uint8_t>>(std::move(*data)) : nullptr;
    });
}

bool Clipboard::OfferShared(unsigned format, SharedRenderer render) {
    if (!open_ || refuse_ || !render) return false;
    if (Entry* e = Find(format)) {
        // Stale data is released so that the new renderer is the one that runs on the next read.
        e->data.reset();
        e->render = std::move(render);
    } else {
        entries_.push_back({format, nullptr, std::move(render)});
    }
    Note("set " + std::to_string(format) + " (delayed)");
    return true;
}

bool Clipboard::HasFormat(unsigned format) const { return Find(Source(format)) != nullptr; }

bool Clipboard::IsDelayed(unsigned format) const {
    // Uses the exact format with no bitmap/DIB substitution, so it reports only the entry stored
    // under that number.
    const Entry* e = Find(format);
    return e && e->render;
}

Clipboard::Block Clipboard::Read(unsigned format) {
    Entry* e = Find(Source(format));
    if (!e) return nullptr;
    // The entry keeps its format after a failed render, so HasFormat stays true while reads give
    // null.
    if (e->render) {
        // Rendered once; an owner that cannot render leaves the format
        // listed but empty, as the system does.
        SharedRenderer render = std::move(e->render);
        // The renderer is cleared before it runs, so a read of the same format made from inside
        // the renderer finds no renderer and no data.
        e->render = nullptr;
        Block data;
        try {
            data = render();
        } catch (const VbError&) {
            data.reset();
        }
        // The renderer may have changed the contents; look the entry up again.
        e = Find(Source(format));
        // The renderer may have removed the entry, and the rendered block is then dropped. A
        // push_back into entries_ can also move the entries, so the old pointer cannot be used.
        if (!e) return nullptr;
        e->data = std::move(data);
    }
    if (!e->data) return nullptr;
    // The log records the requested number, not the one that answered it.
    Note("read " + std::to_string(format));
    return e->data;
}

std::optional<std::vector<uint8_t>> Clipboard::GetData(unsigned format) {
    // Reading needs no Open; the block is then copied into the returned vector.
    const Block block = Read(format);
    if (!block) return std::nullopt;
    return *block;
}

std::vector<unsigned> Clipboard::Formats() const {
    std::vector<unsigned> out;
    for (const Entry& e : entries_) out.push_back(e.format);
    return out;
}

void Clipboard::OpenOrRaise() {
    if (!Open()) throw VbError(kCannotOpenClipboard, "Can't open Clipboard");
}

void Clipboard::SetPicture(const os::Picture& picture) {
    // The picture is stored only under the DIB; the bitmap format is answered from it through
    // Source.
    if (picture.Type() != os::PictureType::kBitmap) throw VbError(vberr::kInvalidPicture, "Invalid picture");
    PutPicture(picture, {os::kClipDib});
}

void Clipboard::PutPicture(const os::Picture& picture, const std::vector<unsigned>& formats) {
    // The formats are checked before the clipboard is opened or emptied, so a rejected list leaves
    // the contents unchanged.
    for (unsigned f : formats)
        if (!IsPictureFormat(f)) throw VbError(vberr::kInvalidPicture, "Invalid picture");
    OpenOrRaise();
    Empty();
    const auto dib = picture.ToDib();
    for (unsigned f : formats) SetData(f, dib);
    Close();
}

std::shared_ptr<os::Picture> Clipboard::GetPicture() {
    OpenOrRaise();
    Block dib = Read(os::kClipDib);
    Close();
    // A missing or unrenderable block gives a null dib here, and OfDib then returns null.
    return os::Picture::OfDib(os::PictureType::kBitmap, std::move(dib), "clipboard");
}

// The picture shares the clipboard's block: reading a large capture costs no copy.
std::shared_ptr<os::Picture> Clipboard::GetPictureOf(unsigned format) {
    // A format that cannot carry a picture returns before opening, so no error is raised even when
    // the clipboard is busy.
    if (!IsPictureFormat(format)) return nullptr;
    OpenOrRaise();
    Block dib = Read(format);
    Close();
    // A metafile picture carries the raster it plays.
    return os::Picture::OfDib(TypeOfFormat(format), std::move(dib), "clipboard");
}

void Clipboard::SetText(const std::string& text) {
    OpenOrRaise();
    Empty();
    std::vector<uint8_t> bytes(text.begin(), text.end());
    // A terminating zero byte is stored with the text; GetText cuts at the first zero.
    bytes.push_back(0);
    SetData(os::kClipText, std::move(bytes));
    Close();
}

std::string Clipboard::GetText() {
    OpenOrRaise();
    const auto bytes = GetData(os::kClipText);
    Close();
    // An absent text block reads as "", the same as an empty one.
    if (!bytes) return "";
    std::string text(bytes->begin(), bytes->end());
    if (const auto nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
    return text;
}

void Clipboard::SetDelayed(unsigned format, std::function<std::vector<uint8_t>()> render) {
    // Works without Open and without the refuse check, and logs only the set line, with no "empty"
    // line.
    entries_.clear();
    entries_.push_back({format, nullptr, [render = std::move(render)]() -> Block {
                            return std::make_shared<const std::vector<uint8_t>>(render());
                        }});
    Note("set " + std::to_string(format) + " (delayed)");
}

}  // namespace quillfen::standin
