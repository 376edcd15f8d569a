#include "standin/decoding/JpegReader.h"

// libjpeg's headers need FILE and size_t declared before them.
#include <cstddef>
#include <cstdio>
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <memory>
#include <new>

#include "standin/decoding/DecoderDamage.h"
#include "standin/decoding/JpegLibrary.h"
#include "standin/decoding/ReaderTools.h"

namespace quillfen::standin {

namespace {

// libjpeg is handed the file a window of 4 KB at a time, from its start, as
// its stdio source hands it: what is left in its buffer decides where it
// runs its fast Huffman decoder, which reads a code that is none as a zero
// without a warning, so windows of another size would hear another share
// of a damaged file's bad codes. They are read from the file 64 KB at a
// time.
constexpr size_t kWindow = 4096;
constexpr size_t kBlock = 16 * kWindow;

// Rows asked of libjpeg at a time: it gives what it has of them, its
// upsampling's rows at most.
constexpr JDIMENSION kRowsAtOnce = 16;

// One decode: everything libjpeg's error exit jumps over, kept out of the
// frame that sets the jump, none of it with a destructor.
struct Decode {
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    jpeg_source_mgr source;
    jpeg_progress_mgr progress;
    std::jmp_buf out;
    const JpegFunctions* j = nullptr;
    const PictureFile* file = nullptr;
    const Limits* limits = nullptr;
    PixelCanvas canvas;
    ReadOutcome outcome = ReadOutcome::kDamaged;
    // The file's bytes from `blockAt` on, and where the next window starts.
    uint64_t blockAt = 0;
    size_t blockLength = 0;
    uint64_t next = 0;
    bool startOfFile = true;
    // The scan last noted (libjpeg counts them from 1), and the frame's
    // components that have had one.
    int scanNoted = 0;
    bool scanned[MAX_COMPONENTS] = {};
    JOCTET endMarker[2] = {0xFF, JPEG_EOI};
    JOCTET block[kBlock];
};

Decode& Of(j_common_ptr info) { return *static_cast<Decode*>(info->client_data); }
Decode& Of(j_decompress_ptr info) { return *static_cast<Decode*>(info->client_data); }

// --- The file, through libjpeg's source ---

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr info) {
    Decode& d = Of(info);
    if (d.next < d.blockAt || d.next - d.blockAt >= d.blockLength) {
        d.blockAt = d.next;
        d.blockLength = d.file->Read(d.next, d.block, kBlock);
    }
    const auto in = static_cast<size_t>(d.next - d.blockAt);
    const size_t n = std::min(kWindow, d.blockLength - in);
    if (n == 0) {
        // As libjpeg's own sources do: an end marker made up, and a warning
        // that the data ended early, which is heard as damage.
        if (d.startOfFile) ERREXIT(info, JERR_INPUT_EMPTY);
        WARNMS(info, JWRN_JPEG_EOF);
        info->src->next_input_byte = d.endMarker;
        info->src->bytes_in_buffer = sizeof d.endMarker;
        return TRUE;
    }
    info->src->next_input_byte = d.block + in;
    info->src->bytes_in_buffer = n;
    d.next += n;
    d.startOfFile = false;
    return TRUE;
}

// Skips a segment libjpeg does not read: the windows it passes over are not
// read, and the one it ends in is read whole, as when read window by window.
void SkipInput(j_decompress_ptr info, long count) {
    if (count <= 0) return;
    jpeg_source_mgr& source = *info->src;
    const auto n = static_cast<unsigned long>(count);
    if (n <= source.bytes_in_buffer) {
        source.next_input_byte += n;
        source.bytes_in_buffer -= n;
        return;
    }
    Decode& d = Of(info);
    const uint64_t to = d.next + (n - source.bytes_in_buffer);
    d.next = to - to % kWindow;
    size_t into = static_cast<size_t>(to % kWindow);
    while (true) {
        FillInput(info);
        if (into <= source.bytes_in_buffer) break;
        into -= source.bytes_in_buffer;  // past a file's last, short window
    }
    source.next_input_byte += into;
    source.bytes_in_buffer -= into;
}

// --- What libjpeg reports ---

void OnError(j_common_ptr info) {
    const int code = info->err->msg_code;
    // A marker of no known kind is read past, its segment skipped as stray
    // bytes, as FreeImage's reader has always let libjpeg do.
    if (code == JERR_UNKNOWN_MARKER) return;
    Decode& d = Of(info);
    d.outcome =
        code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE ? ReadOutcome::kNoMemory : ReadOutcome::kDamaged;
    std::longjmp(d.out, 1);
}

// Every warning is heard, not only the first: a harmless one (stray bytes
// between segments) may come before the damage.
void OnMessage(j_common_ptr info, int level) {
    if (level >= 0) return;  // a trace, not a warning
    ++info->err->num_warnings;
    if (!JpegWarningMadeUp(info->err->msg_code)) return;
    Decode& d = Of(info);
    d.outcome = ReadOutcome::kDamaged;
    std::longjmp(d.out, 1);
}

void Silent(j_common_ptr) {}

// Notes the components of the scan whose header libjpeg read last: a
// sequential scan's, or a progressive one's when it is the first of their
// DC. The components are those libjpeg found for the scan's identifiers,
// which also reads a frame that repeats one.
void NoteScan(Decode& d) {
    const jpeg_decompress_struct& info = d.info;
    if (info.input_scan_number == d.scanNoted) return;
    d.scanNoted = info.input_scan_number;
    if (info.progressive_mode && (info.Ss != 0 || info.Ah != 0)) return;
    for (int i = 0; i < info.comps_in_scan && i < MAX_COMPS_IN_SCAN; ++i)
        if (const jpeg_component_info* c = info.cur_comp_info[i]; c != nullptr && c->component_index < MAX_COMPONENTS)
            d.scanned[c->component_index] = true;
}

// A file of several scans is read whole as the decode starts, libjpeg
// calling this before each step, when the scan it is in is the one whose
// header it read last.
void OnProgress(j_common_ptr info) { NoteScan(Of(info)); }

// A row of libjpeg's CMYK (as Adobe writes it, inverted) in colour as djpeg
// shows it: each of C, M and Y by K, rounded; in place.
void CmykColour(uint32_t* row, uint32_t width) {
    const auto* cmyk = reinterpret_cast<const uint8_t*>(row);
    for (uint32_t x = 0; x < width; ++x, cmyk += 4) {
        const uint32_t k = cmyk[3];
        auto by = [k](uint32_t c) { return (c * k + 127) / 255; };
        row[x] = 0xFF000000u | by(cmyk[0]) << 16 | by(cmyk[1]) << 8 | by(cmyk[2]);
    }
}

// The decode, every step of it within the jump's frame; `outcome` tells how
// it ended.
void Run(Decode& d) {
    if (setjmp(d.out) != 0) return;
    const JpegFunctions& j = *d.j;
    jpeg_decompress_struct& info = d.info;
    j.jpeg_CreateDecompress(&info, JPEG_LIB_VERSION, sizeof info);  // keeps err and client_data
    info.src = &d.source;
    info.progress = &d.progress;
    // No marker is saved: libjpeg reads JFIF's and Adobe's for the pixels
    // and skips every other segment unread.
    j.jpeg_read_header(&info, TRUE);
    if (info.image_width != d.canvas.width || info.image_height != d.canvas.height) return;
    NoteScan(d);
    // Grey, YCbCr or RGB, CMYK or YCCK: the canvas's 0xAARRGGBB in the
    // machine's order, or libjpeg's CMYK. Other frames are of no colour
    // space libjpeg knows, and kept as they are until the scans are in.
    const bool argb = info.num_components == 1 || info.num_components == 3;
    const bool cmyk = info.num_components == 4;
    if (argb || cmyk) info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    info.dct_method = JDCT_ISLOW;
    info.do_fancy_upsampling = TRUE;
    info.mem->max_memory_to_use =
        d.limits->JpegMemory(info.image_width, info.image_height, static_cast<unsigned>(info.num_components));
    j.jpeg_start_decompress(&info);
    if (info.output_width != d.canvas.width || info.output_height != d.canvas.height) return;
    // Every scan is in: a component without one is left grey. (libjpeg
    // finds a scan's components among the frame's first four alone, so a
    // frame of five or more is always damaged.)
    for (int c = 0; c < info.num_components; ++c)
        if (!d.scanned[c]) return;
    if (!argb && !cmyk) {
        d.outcome = ReadOutcome::kKindNotRead;
        return;
    }
    JSAMPROW rows[kRowsAtOnce];
    while (info.output_scanline < info.output_height) {
        const JDIMENSION first = info.output_scanline;
        const JDIMENSION asked = std::min(kRowsAtOnce, info.output_height - first);
        for (JDIMENSION i = 0; i < asked; ++i) rows[i] = reinterpret_cast<JSAMPROW>(d.canvas.Row(first + i));
        const JDIMENSION got = j.jpeg_read_scanlines(&info, rows, asked);
        if (cmyk)
            for (JDIMENSION i = 0; i < got; ++i) CmykColour(d.canvas.Row(first + i), d.canvas.width);
    }
    // Up to the end marker: a file without one has its end heard.
    j.jpeg_finish_decompress(&info);
    d.outcome = ReadOutcome::kRead;
}

}  // namespace

bool JpegReader::Prepare() const { return JpegFunctions::Get() != nullptr; }

std::string JpegLayout::Kind() const { return "a JPEG of " + std::to_string(components) + " colour components"; }

// The frame header's size. Between segments there are markers and fill
// bytes; other bytes there, and a stuffed zero (FF 00), the decoder skips
// with a warning and loses nothing, and so does the walk. Huffman-coded
// data takes at least one bit for every 8 x 8 block (its DC code): fewer
// bytes than a bit a block of the frame is data cut short. Arithmetic
// coding has no such floor.
void JpegReader::Measure(const PictureFile& file, const Limits& limits, PictureHeader& header) const {
    FileWindow f(file, FileWindow::kDefaultWindow, limits.headerBytes);
    uint64_t at = 2;
    while (true) {
        uint8_t marker = 0;
        while (true) {
            if (!f.Find(at, 0xFF)) return;
            do {
                if (!f.Byte(++at, marker)) return;
            } while (marker == 0xFF);
            if (marker != 0) break;
            ++at;
        }
        // Image data, or its end, before any frame; a reserved marker.
        if (marker < 0xC0 || marker == 0xD8 || marker == 0xD9 || marker == 0xDA || (marker >= 0xD0 && marker <= 0xD7))
            return;
        const uint8_t* l = f.At(at + 1, 2);
        if (l == nullptr || Be16(l) < 2) return;
        const uint32_t length = Be16(l);
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            uint8_t h[6];
            if (length < 8 || !f.Read(at + 3, h, sizeof h) || h[5] == 0 || length != 8u + 3u * h[5]) return;
            // A height of 0 is told later, which no reader takes.
            if (!header.Declare(Be16(h + 3), Be16(h + 1))) return;
            auto layout = std::make_shared<JpegLayout>();
            layout->components = h[5];
            header.layout = std::move(layout);
            const bool arithmetic = marker >= 0xC9;
            const uint64_t blocks = static_cast<uint64_t>((header.width + 7) / 8) * static_cast<uint64_t>((header.height + 7) / 8);
            header.cut = !arithmetic && f.Size() * 8 < blocks;
            return;
        }
        at += 1 + length;
    }
}

ReadOutcome JpegReader::Read(const PictureFile& file, const PictureHeader&, const PixelCanvas& canvas,
                             const Limits& limits) const {
    const JpegFunctions* j = JpegFunctions::Get();
    if (j == nullptr) return ReadOutcome::kDamaged;
    const std::unique_ptr<Decode> d(new (std::nothrow) Decode());
    if (!d) return ReadOutcome::kNoMemory;
    d->j = j;
    d->file = &file;
    d->limits = &limits;
    d->canvas = canvas;
    d->info.client_data = d.get();
    d->info.err = j->jpeg_std_error(&d->errors);
    d->errors.error_exit = &OnError;
    d->errors.emit_message = &OnMessage;
    d->errors.output_message = &Silent;
    d->source.init_source = &InitSource;
    d->source.fill_input_buffer = &FillInput;
    d->source.skip_input_data = &SkipInput;
    d->source.resync_to_restart = j->jpeg_resync_to_restart;
    d->source.term_source = &TermSource;
    d->progress.progress_monitor = &OnProgress;
    Run(*d);
    j->jpeg_destroy_decompress(&d->info);
    return d->outcome;
}

}  // namespace quillfen::standin
