/*
 * Reads and writes OLE property set streams. Parse walks the header's list of format ids and
 * section offsets, then ReadSection decodes each section through a bounds-checked Cursor. It takes
 * the code page first, so that dictionary names and text values can be converted to UTF-8 through
 * iconv. Serialize does the reverse with a Writer: it writes the header with zero offsets, then
 * patches each one as SerializeSection appends that section's body. Every malformed input ends in
 * Malformed, so a caller gets either a whole set or a VbError. Properties whose type is not taken
 * are still listed, with an empty value.
 */
#include "standin/templates/OlePropertySet.h"

#include <iconv.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

#include "runtime/VbError.h"

namespace quillfen::standin {

namespace {

// Matches the stream's first two bytes FE FF, because U16 reads little-endian.
constexpr std::uint16_t kByteOrder = 0xFFFE;
// Property ids with a fixed meaning in every section; ReadSection consumes them and does not
// return them as properties.
constexpr std::uint32_t kDictionary = 0;
constexpr std::uint32_t kCodePage = 1;
// ReadSection drops every property id from this value upward.
constexpr std::uint32_t kFirstReserved = 0x80000000u;  // locale, behaviour
// Text in code page 65001 is taken without conversion, and 1200 is decoded as UTF-16LE. A section
// with no code page entry is read as 1252.
constexpr int kUtf8 = 65001;
constexpr int kUtf16 = 1200;
constexpr int kDefaultCodePage = 1252;
// Far beyond any real document's property count; guards allocation on bad input.
constexpr std::uint32_t kMaxProperties = 4096;
// Parse also refuses a count of zero.
constexpr std::uint32_t kMaxSections = 16;

// Only these tags are understood. ReadValue yields no value for any other type, and WriteValue
// emits only LPSTR, I4, I8, R8 and BOOL.
enum VarType : std::uint16_t {
    VT_I2 = 2, VT_I4 = 3, VT_R4 = 4, VT_R8 = 5, VT_CY = 6, VT_DATE = 7, VT_BSTR = 8,
    VT_BOOL = 11, VT_I1 = 16, VT_UI1 = 17, VT_UI2 = 18, VT_UI4 = 19, VT_I8 = 20,
    VT_UI8 = 21, VT_INT = 22, VT_UINT = 23, VT_LPSTR = 30, VT_LPWSTR = 31,
};

// The single failure path of the parser, so every malformed stream surfaces as the same error
// number.
[[noreturn]] void Malformed() {
    throw VbError(vberr::kPathFileAccess, "The document properties of the file cannot be read");
}

// Bounds-checked little-endian reads within [begin, end) of the stream.
class Cursor {
public:
    // Checking the window once here lets every later read test only the bytes that remain.
    Cursor(std::span<const std::uint8_t> data, std::size_t pos, std::size_t end)
        : data_(data), pos_(pos), end_(end) {
        if (end_ > data_.size() || pos_ > end_) Malformed();
    }
    std::span<const std::uint8_t> Bytes(std::size_t n) {
        // Compared as a remaining count so that pos_ + n cannot overflow. For example, with pos
        // 10, end 12 and n 4, 4 > 2 throws.
        if (n > end_ - pos_) Malformed();
        auto s = data_.subspan(pos_, n);
        pos_ += n;
        return s;
    }
    // The bytes 0x34 0x12 give 0x1234.
    std::uint16_t U16() { auto b = Bytes(2); return static_cast<std::uint16_t>(b[0] | b[1] << 8); }
    std::uint32_t U32() {
        auto b = Bytes(4);
        return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
               static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
    }
    // The low word is read in its own statement, so it is guaranteed to come from the first four
    // bytes.
    std::uint64_t U64() { std::uint64_t lo = U32(); return lo | static_cast<std::uint64_t>(U32()) << 32; }
    // Padding is relative to base, not to the stream. With pos - base = 10, 2 bytes are skipped,
    // and those are bounds-checked like any read.
    void AlignTo4(std::size_t base) {
        std::size_t rem = (pos_ - base) % 4;
        if (rem) Bytes(4 - rem);
    }
    std::size_t Pos() const { return pos_; }

private:
    std::span<const std::uint8_t> data_;
    std::size_t pos_, end_;
};

// Stored strings carry their terminator, and everything from the first NUL on is dropped: "A4\0"
// becomes "A4".
std::string CutAtNul(std::string s) {
    auto nul = s.find('\0');
    if (nul != std::string::npos) s.resize(nul);
    return s;
}

// The bytes in the charset as UTF-8; nothing when the charset is unknown or
// the bytes are not valid text in it.
std::optional<std::string> ToUtf8(std::span<const std::uint8_t> bytes, const std::string& charset) {
    iconv_t cd = ::iconv_open("UTF-8", charset.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    // Starts at twice the input plus 16, which is enough for most single-byte code pages without a
    // second pass.
    std::string out(bytes.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
    std::size_t inLeft = bytes.size();
    std::size_t done = 0;
    bool ok = true;
    while (inLeft > 0) {
        char* to = out.data() + done;
        std::size_t toLeft = out.size() - done;
        std::size_t r = ::iconv(cd, &in, &inLeft, &to, &toLeft);
        // Recomputed from the space left, so the converted prefix survives a resize.
        done = out.size() - toLeft;
        if (r != static_cast<std::size_t>(-1)) continue;
        // Any error other than lack of room, such as an invalid or incomplete sequence, makes the
        // whole conversion fail.
        if (errno != E2BIG) {
            ok = false;
            break;
        }
        // The buffer doubles, and `to` is rebuilt from out.data() on the next pass because resize
        // may move it.
        out.resize(out.size() * 2);
    }
    ::iconv_close(cd);
    if (!ok) return std::nullopt;
    out.resize(done);
    return out;
}

// Text in the section's code page to UTF-8. Text that is not valid in its
// code page keeps its ASCII characters and '?' for the rest, rather than
// failing the whole file.
std::string Decode(std::span<const std::uint8_t> bytes, int codePage) {
    const char* raw = reinterpret_cast<const char*>(bytes.data());
    // UTF-8 text is copied as it is, with no check.
    if (codePage == kUtf8) return CutAtNul(std::string(raw, bytes.size()));
    // Code page 1252 becomes the iconv name "CP1252".
    std::string charset = codePage == kUtf16 ? "UTF-16LE" : "CP" + std::to_string(codePage);
    if (auto text = ToUtf8(bytes, charset)) return CutAtNul(std::move(*text));
    std::string ascii;
    // The bytes 'A' 0xE9 become "A?".
    for (auto b : bytes) ascii.push_back(b < 0x80 ? static_cast<char>(b) : '?');
    return CutAtNul(std::move(ascii));
}

// Reads the 2-byte type and 2 padding bytes, then the value, leaving the cursor after it so the
// caller can charge exactly those bytes. Integers widen to long, and signed types sign-extend
// through their fixed-width casts. An unknown type consumes only the 4-byte header.
std::optional<os::DocumentPropertyValue> ReadValue(Cursor& c, int codePage) {
    std::uint16_t type = c.U16();
    c.U16();  // padding
    switch (type) {
        // 0xFFFF reads as -1.
        case VT_I2: return static_cast<long>(static_cast<std::int16_t>(c.U16()));
        case VT_I4:
        case VT_INT: return static_cast<long>(static_cast<std::int32_t>(c.U32()));
        case VT_UI4:
        case VT_UINT: return static_cast<long>(c.U32());
        case VT_I1: return static_cast<long>(static_cast<std::int8_t>(c.Bytes(1)[0]));
        case VT_UI1: return static_cast<long>(c.Bytes(1)[0]);
        case VT_UI2: return static_cast<long>(c.U16());
        case VT_I8: return static_cast<long>(static_cast<std::int64_t>(c.U64()));
        case VT_UI8: {
            std::uint64_t v = c.U64();
            // An unsigned value too large for long becomes a double rather than wrapping negative.
            if (v > static_cast<std::uint64_t>(std::numeric_limits<long>::max()))
                return static_cast<double>(v);
            return static_cast<long>(v);
        }
        case VT_R4: {
            std::uint32_t bits = c.U32();
            float f;
            // memcpy reinterprets the bits without aliasing the integer as a float.
            std::memcpy(&f, &bits, sizeof f);
            return static_cast<double>(f);
        }
        case VT_R8: {
            std::uint64_t bits = c.U64();
            double d;
            std::memcpy(&d, &bits, sizeof d);
            return d;
        }
        // Currency is a signed integer scaled by 10000, so 12345 reads as 1.2345.
        case VT_CY: return static_cast<double>(static_cast<std::int64_t>(c.U64())) / 10000.0;
        // Any nonzero reads as true; the writer stores 0xFFFF.
        case VT_BOOL: return c.U16() != 0;
        case VT_BSTR:
        case VT_LPSTR: {
            // The size is in bytes and includes the terminator, and the text is in the section's
            // code page.
            std::uint32_t size = c.U32();
            return Decode(c.Bytes(size), codePage);
        }
        case VT_LPWSTR: {
            // The count is in two-byte characters, so the check keeps its byte length within 32
            // bits.
            std::uint32_t chars = c.U32();
            if (chars > std::numeric_limits<std::uint32_t>::max() / 2) Malformed();
            return Decode(c.Bytes(std::size_t{chars} * 2), kUtf16);
        }
        default: return std::nullopt;
    }
}

// A section is read in time and memory proportional to its size: every
// count is bounded by the bytes that could hold its entries, a section has
// one dictionary, and the bytes of all its values and names together may not
// exceed the section (a real writer never stores one value twice).
OlePropertySet::Section ReadSection(std::span<const std::uint8_t> stream, const OlePropertySet::FormatId& id,
                                    std::size_t offset) {
    // This cursor reads only the size field, which then bounds the section's own window.
    Cursor head(stream, offset, stream.size());
    std::uint32_t size = head.U32();
    // A section needs at least its size and count fields. With offset 48 and a stream of 200
    // bytes, size may be at most 152.
    if (size < 8 || size > stream.size() - offset) Malformed();
    std::size_t end = offset + size;
    Cursor c(stream, offset + 4, end);
    std::uint32_t count = c.U32();
    // Each table entry takes 8 bytes, so a 40-byte section holds at most 4 entries.
    if (count > kMaxProperties || count > (size - 8) / 8) Malformed();
    std::vector<std::pair<std::uint32_t, std::uint32_t>> entries;
    entries.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t pid = c.U32();
        std::uint32_t at = c.U32();
        // Offsets count from the section start; below 8 they would point into the size and count
        // fields.
        if (at < 8 || at >= size) Malformed();
        entries.emplace_back(pid, at);
    }

    // All dictionary and value bytes together are charged against the section size, so a table
    // that lists the same bytes many times runs out and throws.
    std::size_t budget = size;
    auto spend = [&](std::size_t from, std::size_t to) {
        if (to - from > budget) Malformed();
        budget -= to - from;
    };

    int codePage = kDefaultCodePage;
    // The code page is found before anything is decoded, because names and text depend on it. Only
    // a VT_I2 entry counts, it is read unsigned so 65001 fits, and a later entry overrides an
    // earlier one.
    for (auto [pid, at] : entries) {
        if (pid != kCodePage) continue;
        Cursor v(stream, offset + at, end);
        if (v.U16() == VT_I2) {
            v.U16();
            codePage = v.U16();
        }
    }

    std::map<std::uint32_t, std::string> names;
    bool dictionaryRead = false;
    for (auto [pid, at] : entries) {
        if (pid != kDictionary) continue;
        // A second dictionary entry is refused outright, even if it points at the same bytes.
        if (dictionaryRead) Malformed();
        dictionaryRead = true;
        Cursor d(stream, offset + at, end);
        std::uint32_t n = d.U32();
        // Each name entry holds at least an id and a length, 8 bytes, so n is bounded by the bytes
        // left.
        if (n > kMaxProperties || n > (end - d.Pos()) / 8) Malformed();
        for (std::uint32_t i = 0; i < n; ++i) {
            std::size_t entryStart = d.Pos();
            std::uint32_t namedId = d.U32();
            std::uint32_t length = d.U32();
            // In UTF-16 sections the length counts characters and each entry is padded to 4 from
            // its own start. Otherwise the length is in bytes and no padding follows.
            if (codePage == kUtf16) {
                if (length > std::numeric_limits<std::uint32_t>::max() / 2) Malformed();
                names[namedId] = Decode(d.Bytes(std::size_t{length} * 2), kUtf16);
                // "Typé\0" is 10 bytes, so the entry is 8 + 10 = 18 bytes and 2 padding bytes
                // follow.
                d.AlignTo4(entryStart);
            } else {
                names[namedId] = Decode(d.Bytes(length), codePage);
            }
        }
        // The dictionary is charged from its offset through its last entry.
        spend(offset + at, d.Pos());
    }

    OlePropertySet::Section section;
    section.formatId = id;
    for (auto [pid, at] : entries) {
        if (pid == kDictionary || pid == kCodePage || pid >= kFirstReserved) continue;
        Cursor v(stream, offset + at, end);
        OlePropertySet::Property p;
        p.id = pid;
        // A property gets a name only when the dictionary has an entry with its id.
        if (auto name = names.find(pid); name != names.end()) p.name = name->second;
        p.value = ReadValue(v, codePage);
        // Each value is charged for the bytes ReadValue consumed; an unknown type costs 4.
        spend(offset + at, v.Pos());
        // Properties stay in table order, including those without a value.
        section.properties.push_back(std::move(p));
    }
    return section;
}

// Appends little-endian fields. Put32At overwrites a placeholder that was already appended.
class Writer {
public:
    void U16(std::uint16_t v) { bytes.push_back(v & 0xFF); bytes.push_back(v >> 8); }
    void U32(std::uint32_t v) { for (int i = 0; i < 4; ++i) bytes.push_back((v >> (8 * i)) & 0xFF); }
    void U64(std::uint64_t v) { U32(static_cast<std::uint32_t>(v)); U32(static_cast<std::uint32_t>(v >> 32)); }
    void Raw(const void* p, std::size_t n) {
        auto* b = static_cast<const std::uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
    }
    // Aligns to the writer's own start; each section has its own Writer, so this is relative to
    // the section.
    void Pad4() { while (bytes.size() % 4) bytes.push_back(0); }
    void Put32At(std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = (v >> (8 * i)) & 0xFF;
    }
    std::vector<std::uint8_t> bytes;
};

// The count includes the terminator: "A4" is written as 3, then 'A', '4', 0.
void WriteText(Writer& w, const std::string& s) {
    w.U32(static_cast<std::uint32_t>(s.size() + 1));
    w.Raw(s.data(), s.size());
    w.bytes.push_back(0);
}

// Whole numbers inside the int32 range become VT_I4 and others VT_I8, so 5000000000 takes 8 bytes.
// A Boolean is 0xFFFF or 0 plus 2 padding bytes. The final Pad4 realigns after text.
void WriteValue(Writer& w, const os::DocumentPropertyValue& value) {
    if (auto* s = std::get_if<std::string>(&value)) {
        w.U16(VT_LPSTR); w.U16(0);
        WriteText(w, *s);
    } else if (auto* n = std::get_if<long>(&value)) {
        if (*n < std::numeric_limits<std::int32_t>::min() || *n > std::numeric_limits<std::int32_t>::max()) {
            w.U16(VT_I8); w.U16(0);
            w.U64(static_cast<std::uint64_t>(*n));
        } else {
            w.U16(VT_I4); w.U16(0);
            w.U32(static_cast<std::uint32_t>(static_cast<std::int32_t>(*n)));
        }
    } else if (auto* d = std::get_if<double>(&value)) {
        w.U16(VT_R8); w.U16(0);
        std::uint64_t bits;
        std::memcpy(&bits, d, sizeof bits);
        w.U64(bits);
    } else {
        w.U16(VT_BOOL); w.U16(0);
        w.U16(std::get<bool>(value) ? 0xFFFF : 0);
        w.U16(0);
    }
    w.Pad4();
}

// The entry count is known up front, so the table can be reserved as zeros and filled slot by
// slot. Properties without a value are left out of both the table and the dictionary.
std::vector<std::uint8_t> SerializeSection(const OlePropertySet::Section& section) {
    bool named = false;
    for (auto& p : section.properties) named = named || !p.name.empty();
    // Stored: code page, dictionary (when any name), then the properties.
    std::size_t count = 1 + (named ? 1 : 0);
    for (auto& p : section.properties) count += p.value ? 1 : 0;

    Writer w;
    w.U32(0);  // size, patched at the end
    w.U32(static_cast<std::uint32_t>(count));
    std::size_t table = w.bytes.size();
    for (std::size_t i = 0; i < count; ++i) { w.U32(0); w.U32(0); }
    std::size_t slot = 0;
    auto entry = [&](std::uint32_t pid) {
        w.Put32At(table + slot * 8, pid);
        // The offset is the writer's size at the moment the value begins, which is relative to the
        // section start.
        w.Put32At(table + slot * 8 + 4, static_cast<std::uint32_t>(w.bytes.size()));
        ++slot;
    };
    entry(kCodePage);
    // The code page is written as VT_I2, matching the only form ReadSection accepts, and 65001
    // fits in 16 bits.
    w.U16(VT_I2); w.U16(0); w.U16(static_cast<std::uint16_t>(kUtf8)); w.U16(0);
    if (named) {
        entry(kDictionary);
        std::uint32_t n = 0;
        // Only named properties that will be written are counted, so every dictionary id matches a
        // stored property.
        for (auto& p : section.properties) n += (!p.name.empty() && p.value) ? 1 : 0;
        w.U32(n);
        for (auto& p : section.properties) {
            if (p.name.empty() || !p.value) continue;
            w.U32(p.id);
            // Names are terminated 8-bit text that is read back under code page 65001. There is no
            // padding per entry, only a single Pad4 after the last one.
            WriteText(w, p.name);
        }
        w.Pad4();
    }
    for (auto& p : section.properties) {
        if (!p.value) continue;
        entry(p.id);
        WriteValue(w, *p.value);
    }
    // The size can only be patched once the whole section is laid out.
    w.Put32At(0, static_cast<std::uint32_t>(w.bytes.size()));
    return std::move(w.bytes);
}

}  // namespace

const OlePropertySet::FormatId OlePropertySet::kSummaryInformation = {
    0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10, 0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9};
const OlePropertySet::FormatId OlePropertySet::kDocumentSummaryInformation = {
    0x02, 0xD5, 0xCD, 0xD5, 0x9C, 0x2E, 0x1B, 0x10, 0x93, 0x97, 0x08, 0x00, 0x2B, 0x2C, 0xF9, 0xAE};
const OlePropertySet::FormatId OlePropertySet::kUserDefinedProperties = {
    0x05, 0xD5, 0xCD, 0xD5, 0x9C, 0x2E, 0x1B, 0x10, 0x93, 0x97, 0x08, 0x00, 0x2B, 0x2C, 0xF9, 0xAE};

OlePropertySet OlePropertySet::Parse(std::span<const std::uint8_t> stream) {
    Cursor c(stream, 0, stream.size());
    // The header is 28 bytes: byte order, version, system identifier, class id and section count.
    if (c.U16() != kByteOrder) Malformed();
    c.U16();     // version
    c.U32();     // system identifier
    c.Bytes(16); // class id
    std::uint32_t count = c.U32();
    if (count == 0 || count > kMaxSections) Malformed();
    std::vector<std::pair<FormatId, std::uint32_t>> heads;
    for (std::uint32_t i = 0; i < count; ++i) {
        FormatId id;
        // Each section head is 20 bytes, a 16-byte format id followed by a 4-byte offset.
        auto b = c.Bytes(16);
        std::copy(b.begin(), b.end(), id.begin());
        // The offset is validated when ReadSection opens its cursor.
        heads.emplace_back(id, c.U32());
    }
    OlePropertySet set;
    // Sections are returned in header order, whatever their offsets.
    for (auto& [id, offset] : heads) set.sections.push_back(ReadSection(stream, id, offset));
    return set;
}

std::vector<std::uint8_t> OlePropertySet::Serialize() const {
    Writer w;
    w.U16(kByteOrder);
    w.U16(0);
    w.U32(0x00020006);  // system identifier: the writing OS; readers ignore it
    for (int i = 0; i < 16; ++i) w.bytes.push_back(0);
    w.U32(static_cast<std::uint32_t>(sections.size()));
    // The header is 28 bytes, so with one section the first body begins at 28 + 20 = 48.
    std::size_t heads = w.bytes.size();
    for (auto& s : sections) {
        w.Raw(s.formatId.data(), s.formatId.size());
        w.U32(0);
    }
    for (std::size_t i = 0; i < sections.size(); ++i) {
        // Head i's offset field sits 16 bytes into its 20-byte head.
        w.Put32At(heads + i * 20 + 16, static_cast<std::uint32_t>(w.bytes.size()));
        auto body = SerializeSection(sections[i]);
        w.Raw(body.data(), body.size());
    }
    return std::move(w.bytes);
}

// Returns the first section with the id. The pointer is into sections and is invalidated when that
// vector changes.
const OlePropertySet::Section* OlePropertySet::Find(const FormatId& id) const {
    for (auto& s : sections)
        if (s.formatId == id) return &s;
    return nullptr;
}

}  // namespace quillfen::standin
