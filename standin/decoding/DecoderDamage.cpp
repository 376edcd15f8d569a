#include "standin/decoding/DecoderDamage.h"

// libjpeg's header needs FILE and size_t declared before it.
#include <cstddef>
#include <cstdio>
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on
#include <sys/stat.h>
#include <tiffio.h>

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdarg>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>
#include <vector>

#include "standin/SharedLibrary.h"
#include "standin/decoding/TiffFile.h"

namespace quillfen::standin {

namespace {

// Looked up through FreeImage's library, which depends on it: the libjpeg
// its readers call, opened when FreeImage is.
#define QF_DECODER_FUNCTIONS(X)                                                                        \
    X(jpeg_std_error) X(jpeg_CreateDecompress) X(jpeg_destroy_decompress) X(jpeg_stdio_src)             \
    X(jpeg_read_header) X(jpeg_start_decompress) X(jpeg_read_scanlines) X(jpeg_finish_decompress)       \
    X(jpeg_mem_src)

struct DecoderFunctions {
    QF_DECODER_FUNCTIONS(QF_SHARED_LIBRARY_MEMBER)
};

const DecoderFunctions* Decoders() {
    static const char* const names[] = {QF_DECODER_FUNCTIONS(QF_SHARED_LIBRARY_NAME)};
    static const auto loaded = LoadSharedLibrary<DecoderFunctions>(
        QF_JPEG_SONAME, names, [](DecoderFunctions* table, auto next) { QF_DECODER_FUNCTIONS(QF_SHARED_LIBRARY_SET) });
    return loaded.ok ? &loaded.functions : nullptr;
}

// --- JPEG ---

// libjpeg's warnings of pixels it made up: the data ended (the file, or a
// scan's data at a marker, the rest grey), a code that is none, a restart
// marker out of turn (the intervals between resynchronised). Not those of
// bytes it skipped between segments, of an unknown JFIF revision or colour
// transform, or of an odd progression: the pixels are the file's.
constexpr int kMadeUp[] = {JWRN_JPEG_EOF, JWRN_HIT_MARKER, JWRN_HUFF_BAD_CODE, JWRN_ARITH_BAD_CODE, JWRN_MUST_RESYNC};

bool MadeUp(int code) { return JpegWarningMadeUp(code); }

// One decode, kept out of the frame that sets the jump, so that nothing a
// longjmp leaves is a local of that frame.
struct JpegCheck {
    jpeg_error_mgr errors;  // first: libjpeg hands it back as the whole
    std::jmp_buf out;
    bool damaged = false;
    jpeg_decompress_struct info;
    const DecoderFunctions* decoders = nullptr;
    // The file, or the data of a TIFF's strip or tile with the tables it
    // leaves out.
    std::FILE* file = nullptr;
    std::span<const uint8_t> tables, data;
};

void OnJpegMessage(j_common_ptr info, int level) {
    if (level >= 0) return;  // a trace, not a warning
    auto* check = reinterpret_cast<JpegCheck*>(info->err);
    if (!MadeUp(info->err->msg_code)) return;
    check->damaged = true;
    std::longjmp(check->out, 1);
}

void OnJpegError(j_common_ptr info) {
    // FreeImage's reader reads on past a marker of no known kind, and so
    // does this check; any other error ends both decodes.
    if (info->err->msg_code == JERR_UNKNOWN_MARKER) return;
    auto* check = reinterpret_cast<JpegCheck*>(info->err);
    check->damaged = true;
    std::longjmp(check->out, 1);
}

void DecodeScans(JpegCheck& check) {
    if (setjmp(check.out) != 0) return;
    const DecoderFunctions& j = *check.decoders;
    j.jpeg_CreateDecompress(&check.info, JPEG_LIB_VERSION, sizeof check.info);
    if (check.file != nullptr) {
        j.jpeg_stdio_src(&check.info, check.file);
    } else {
        if (!check.tables.empty()) {
            j.jpeg_mem_src(&check.info, check.tables.data(), check.tables.size());
            j.jpeg_read_header(&check.info, FALSE);
        }
        j.jpeg_mem_src(&check.info, check.data.data(), check.data.size());
    }
    j.jpeg_read_header(&check.info, TRUE);
    // Every scan's data is decoded whole whatever the output; an eighth of
    // the size, from each block's average, costs the least past it.
    check.info.scale_num = 1;
    check.info.scale_denom = 8;
    check.info.dct_method = JDCT_IFAST;
    check.info.do_fancy_upsampling = FALSE;
    j.jpeg_start_decompress(&check.info);
    JSAMPARRAY row = (*check.info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&check.info), JPOOL_IMAGE,
                                                     check.info.output_width * static_cast<JDIMENSION>(check.info.output_components), 1);
    while (check.info.output_scanline < check.info.output_height) j.jpeg_read_scanlines(&check.info, row, 1);
    // Up to the end marker, as FreeImage's reader reads: a file without one
    // is read past its end.
    j.jpeg_finish_decompress(&check.info);
}

struct JpegSource {
    std::FILE* file;
    std::span<const uint8_t> tables, data;
};

// Whether libjpeg warns, decoding the source, of pixels it made up, or
// fails on it.
bool Damaged(const JpegSource& source) {
    const DecoderFunctions* decoders = Decoders();
    if (decoders == nullptr) return true;
    JpegCheck check;
    std::memset(&check.info, 0, sizeof check.info);
    check.decoders = decoders;
    check.file = source.file;
    check.tables = source.tables;
    check.data = source.data;
    check.info.err = decoders->jpeg_std_error(&check.errors);
    check.errors.emit_message = &OnJpegMessage;
    check.errors.error_exit = &OnJpegError;
    DecodeScans(check);
    decoders->jpeg_destroy_decompress(&check.info);
    return check.damaged;
}

// The literal start of libjpeg's text of a message, up to its first value.
std::string_view MessageStart(const jpeg_error_mgr& errors, int code) {
    const std::string_view format = errors.jpeg_message_table[code];
    return format.substr(0, format.find('%'));
}

// Bytes read forward: a file through a buffer of its own, a window at a
// time, or bytes in memory.
class ForwardReader {
public:
    explicit ForwardReader(std::FILE* file) : file_(file), buffer_(std::make_unique<uint8_t[]>(kWindow)) {}
    explicit ForwardReader(std::span<const uint8_t> bytes) : data_(bytes.data()), end_(bytes.size()) {}
    bool Byte(uint8_t& b) {
        if (at_ == end_ && !Fill()) return false;
        b = data_[at_++];
        return true;
    }
    bool Skip(size_t n) {
        while (n > 0) {
            if (at_ == end_ && !Fill()) return false;
            const size_t k = std::min(n, end_ - at_);
            at_ += k;
            n -= k;
        }
        return true;
    }
    // Up to the next byte `b`, which is read next.
    bool Find(uint8_t b) {
        while (true) {
            if (at_ == end_ && !Fill()) return false;
            if (const void* hit = std::memchr(data_ + at_, b, end_ - at_)) {
                at_ = static_cast<size_t>(static_cast<const uint8_t*>(hit) - data_);
                return true;
            }
            at_ = end_;
        }
    }

private:
    static constexpr size_t kWindow = 1 << 16;
    bool Fill() {
        if (file_ == nullptr) return false;
        at_ = 0;
        end_ = std::fread(buffer_.get(), 1, kWindow, file_);
        data_ = buffer_.get();
        return end_ > 0;
    }
    std::FILE* file_ = nullptr;
    std::unique_ptr<uint8_t[]> buffer_;
    const uint8_t* data_ = nullptr;
    size_t at_ = 0, end_ = 0;
};

// Whether a JPEG datastream ends, at its end marker or where its bytes do,
// before every component of its frame has had a scan (see
// JpegComponentsUnscanned).
bool ComponentsUnscanned(ForwardReader& in) {
    uint8_t soi[2] = {};
    if (!in.Byte(soi[0]) || !in.Byte(soi[1]) || soi[0] != 0xFF || soi[1] != 0xD8) return false;
    std::vector<uint8_t> components;  // the frame's, by identifier
    std::vector<bool> scanned;
    bool progressive = false;
    uint8_t segment[6 + 3 * 255];  // a frame header's longest
    while (true) {
        // The next marker: what is not one (scans' data, stuffed zeros,
        // restart markers, stray bytes) is passed over, as libjpeg passes
        // over it looking for the next.
        uint8_t code = 0;
        if (!in.Find(0xFF)) break;
        do {
            if (!in.Byte(code)) break;
        } while (code == 0xFF);
        if (code == 0xFF || code == 0x00 || code == 0x01 || (code >= 0xD0 && code <= 0xD8)) continue;
        if (code == 0xD9) break;
        uint8_t length[2];
        if (!in.Byte(length[0]) || !in.Byte(length[1])) break;
        size_t left = static_cast<size_t>(length[0] << 8 | length[1]);
        if (left < 2) break;
        left -= 2;
        const bool frame = code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
        if ((frame && components.empty()) || (code == 0xDA && !components.empty())) {
            const size_t n = std::min(left, sizeof segment);
            for (size_t i = 0; i < n; ++i)
                if (!in.Byte(segment[i])) return false;
            left -= n;
            if (frame && n >= 6 && n >= 6 + 3u * segment[5]) {
                progressive = code == 0xC2 || code == 0xC6 || code == 0xCA || code == 0xCE;
                for (unsigned i = 0; i < segment[5]; ++i) components.push_back(segment[6 + 3 * i]);
                scanned.assign(components.size(), false);
            } else if (code == 0xDA && n >= 1 && n >= 1 + 2u * segment[0] + 3) {
                const uint8_t count = segment[0];
                const uint8_t* after = segment + 1 + 2 * count;  // Ss, Se, Ah and Al
                const bool first = !progressive || (after[0] == 0 && (after[2] >> 4) == 0);
                // The scan's components as libjpeg finds them: the i-th by
                // its identifier among the frame's from the i-th on (a
                // scan lists them in the frame's order), within the four a
                // scan may hold; so a frame that repeats an identifier has
                // each of its components found once in a scan of them all.
                // A scan whose component is none of those, or one found
                // twice, ends libjpeg's decode.
                constexpr size_t kMostInScan = 4;
                const size_t searched = std::min(components.size(), kMostInScan);
                size_t found[kMostInScan];
                bool known = count <= kMostInScan;
                for (size_t i = 0; i < count && known; ++i) {
                    size_t c = i;
                    while (c < searched && components[c] != segment[1 + 2 * i]) ++c;
                    known = c < searched && std::find(found, found + i, c) == found + i;
                    found[i] = c;
                }
                for (size_t i = 0; i < count && known && first; ++i) scanned[found[i]] = true;
            }
        }
        if (!in.Skip(left)) break;
    }
    return std::find(scanned.begin(), scanned.end(), false) != scanned.end();
}

// --- TIFF ---

std::atomic<TIFFErrorHandler> g_tiffErrors{nullptr}, g_tiffWarnings{nullptr};
thread_local TiffDamageListener* t_tiffListener = nullptr;

void HearTiff(bool error, const char* module, const char* format, va_list args) {
    if (t_tiffListener == nullptr || t_tiffListener->Heard()) return;
    char text[1024];
    std::vsnprintf(text, sizeof text, format, args);
    t_tiffListener->Hear(error, module, text);
}

// libtiff's handler of errors (kError) or warnings: hears the report, then
// passes it on to the handler it replaced.
template <bool kError>
void OnTiffReport(const char* module, const char* format, va_list args) {
    va_list mine;
    va_copy(mine, args);
    HearTiff(kError, module, format, mine);
    va_end(mine);
    if (const TIFFErrorHandler before = (kError ? g_tiffErrors : g_tiffWarnings).load()) before(module, format, args);
}

void ListenToTiff() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (const TiffFunctions* t = TiffFunctions::Get()) {
            g_tiffErrors = t->TIFFSetErrorHandler(&OnTiffReport<true>);
            g_tiffWarnings = t->TIFFSetWarningHandler(&OnTiffReport<false>);
        }
    });
}

// The routines of libtiff that read a strip's or a tile's data and decode
// it: its codecs' (LZWDecode, ZIPPreDecode, DumpModeDecode ...; libjpeg's
// messages through its JPEG codec), the reading of strips and tiles, the
// assembling of their samples. Not the reading of the directory and its
// tags, which also reports on tags FreeImage asks for and the file lacks.
bool ReadsStripsOrTiles(std::string_view module) {
    static constexpr std::string_view kReaders[] = {"TIFFFill",        "TIFFReadEncoded", "TIFFReadRaw",
                                                    "TIFFReadScanline", "TIFFReadTile",    "TIFFStart",
                                                    "TIFFReadFromUserBuffer", "TIFFReadAndRealloc",
                                                    "_TIFFReadEncoded", "_TIFFPartialReadStripArray",
                                                    "gtStrip",          "gtTile",          "horAcc",
                                                    "fpAcc"};
    if (module.find("Decode") != std::string_view::npos || module == "JPEGLib") return true;
    return std::any_of(std::begin(kReaders), std::end(kReaders),
                       [&](std::string_view reader) { return module.substr(0, reader.size()) == reader; });
}

// A warning of libjpeg through the JPEG codec that tells of pixels made up,
// as a JPEG file's would.
bool JpegTextMadeUp(std::string_view text) {
    const DecoderFunctions* d = Decoders();
    if (d == nullptr) return true;
    jpeg_error_mgr errors;
    d->jpeg_std_error(&errors);
    return std::any_of(std::begin(kMadeUp), std::end(kMadeUp), [&](int code) {
        const std::string_view start = MessageStart(errors, code);
        return text.substr(0, start.size()) == start;
    });
}

}  // namespace

bool JpegWarningMadeUp(int code) { return std::find(std::begin(kMadeUp), std::end(kMadeUp), code) != std::end(kMadeUp); }

TiffReportHarm HearTiffReport(bool error, std::string_view name, std::string_view text) {
    // Some decoders name the file in their errors (LZW's "Using code not
    // yet in table"), and the file is opened without a name.
    if (name.empty()) return error ? TiffReportHarm::kDamage : TiffReportHarm::kNone;
    if (!ReadsStripsOrTiles(name)) return TiffReportHarm::kNone;
    if (error) return TiffReportHarm::kDamage;
    // Only a strip's first is passed on: a harmless one may hide the rest.
    if (name == "JPEGLib") return JpegTextMadeUp(text) ? TiffReportHarm::kDamage : TiffReportHarm::kJpegNotice;
    // Notices that lose nothing: LZW of the old coding, read as such; a last
    // strip coded taller than the picture's rows left, cut.
    if (text.find("Old-style LZW") != std::string_view::npos ||
        text.find("strip size exceeds expected dimensions") != std::string_view::npos)
        return TiffReportHarm::kNone;
    return TiffReportHarm::kDamage;
}

void PrepareDecoderChecks() { ListenToTiff(); }

bool JpegComponentsUnscanned(std::FILE* file) {
    std::rewind(file);
    ForwardReader in(file);
    return ComponentsUnscanned(in);
}

bool JpegDataDamaged(std::FILE* file) {
    std::rewind(file);
    return Damaged(JpegSource{file, {}, {}});
}

bool TiffJpegDataDamaged(int fd, bool warned) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return true;
    const TiffFile file(PictureFile(fd, static_cast<uint64_t>(st.st_size)), UINT64_MAX);
    TIFF* tiff = file.Handle();
    if (tiff == nullptr) return true;
    const TiffFunctions& t = file.Functions();
    uint16_t compression = 0;
    if (t.TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compression) != 1 || compression != COMPRESSION_JPEG) return false;
    uint32_t tablesLength = 0;
    const uint8_t* tables = nullptr;
    if (t.TIFFGetField(tiff, TIFFTAG_JPEGTABLES, &tablesLength, &tables) != 1 || tables == nullptr) tablesLength = 0;
    const bool tiled = t.TIFFIsTiled(tiff) != 0;
    uint64_t* counts = nullptr;
    if (t.TIFFGetField(tiff, tiled ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS, &counts) != 1 || counts == nullptr)
        return true;
    const uint32_t units = tiled ? t.TIFFNumberOfTiles(tiff) : t.TIFFNumberOfStrips(tiff);
    std::vector<uint8_t> data;
    for (uint32_t unit = 0; unit < units; ++unit) {
        // What the file holds of the unit: the decoder reads no more.
        data.resize(static_cast<size_t>(std::min<uint64_t>(counts[unit], static_cast<uint64_t>(st.st_size))));
        const tmsize_t got = tiled ? t.TIFFReadRawTile(tiff, unit, data.data(), static_cast<tmsize_t>(data.size()))
                                   : t.TIFFReadRawStrip(tiff, unit, data.data(), static_cast<tmsize_t>(data.size()));
        if (got < 0) return true;
        data.resize(static_cast<size_t>(got));
        // The frame and the scans are the unit's own: tables that held
        // them would be refused by libtiff's codec.
        ForwardReader in{std::span<const uint8_t>(data)};
        if (ComponentsUnscanned(in) || (warned && Damaged(JpegSource{nullptr, {tables, tablesLength}, data}))) return true;
    }
    return false;
}

TiffDamageListener::TiffDamageListener() : outer_(t_tiffListener) {
    ListenToTiff();
    t_tiffListener = this;
}

TiffDamageListener::~TiffDamageListener() { t_tiffListener = outer_; }

void TiffDamageListener::Hear(bool error, const char* module, const std::string& text) {
    switch (HearTiffReport(error, module != nullptr ? module : "", text)) {
        case TiffReportHarm::kNone: break;
        case TiffReportHarm::kDamage: heard_ = true; break;
        case TiffReportHarm::kJpegNotice: jpegWarned_ = true; break;
    }
}

}  // namespace quillfen::standin
