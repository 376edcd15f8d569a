#include "standin/decoding/JpegReader.h"

// libjpeg's headers need FILE and size_t declared before them.
#include <cstddef>
#include <cstdio>
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
#include <jpegint.h>
// clang-format on

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

#include "standin/decoding/DecoderDamage.h"
#include "standin/decoding/JpegLibrary.h"
#include "standin/decoding/ReaderTools.h"

namespace quillfen::standin {

namespace {

// libjpeg is handed the file a window of 4 KB at a time, from its start, as
// its stdio source hands it: what is left in its buffer decides where it
// runs its fast Huffman decoder, which reads a code that is none as a zero
// without a warning, so windows of another size would hear another share
// of a damaged file's bad codes. Each is read as it is handed, so that what
// is read of the file is what libjpeg reads, and a segment it skips is not
// read at all.
constexpr size_t kWindow = 4096;

// Rows asked of libjpeg at a time: it gives what it has of them, its
// upsampling's rows at most.
constexpr JDIMENSION kRowsAtOnce = 16;

// One decode: everything libjpeg's error exit jumps over, kept out of the
// frame that sets the jump.
struct Decode {
    Decode(const PictureFile& file, const Limits& limits, const PixelCanvas& canvas)
        : limits(limits), canvas(canvas), file(file, kWindow) {}

    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    jpeg_source_mgr source{};
    jpeg_progress_mgr progress{};
    std::jmp_buf out{};
    const JpegFunctions* j = nullptr;
    const Limits& limits;
    PixelCanvas canvas;
    unsigned components = 0;  // the frame's, as the header measured it
    ReadOutcome outcome = ReadOutcome::kDamaged;
    FileWindow file;
    // Where the next window starts.
    uint64_t next = 0;
    bool startOfFile = true;
    // What libjpeg has been handed: in all, and while it reads markers
    // (segments, what lies between them, the search for the next one)
    // rather than a scan's coded data; and the most it may be handed in all.
    uint64_t handed = 0;
    uint64_t handedToMarkers = 0;
    uint64_t mostHanded = 0;
    bool readingMarkers = false;
    // libjpeg's own readers of markers, called through ours.
    int (*readMarkers)(j_decompress_ptr) = nullptr;
    jpeg_marker_parser_method readRestartMarker = nullptr;
    // The scan last noted (libjpeg counts them from 1), the blocks the scans
    // noted cover and the most they may, and the frame's components that
    // have had a scan.
    int scanNoted = 0;
    uint64_t scanBlocks = 0;
    uint64_t mostScanBlocks = 0;
    bool scanned[MAX_COMPONENTS] = {};
    JOCTET endMarker[2] = {0xFF, JPEG_EOI};
};

Decode& Of(j_common_ptr info) { return *static_cast<Decode*>(info->client_data); }
Decode& Of(j_decompress_ptr info) { return *static_cast<Decode*>(info->client_data); }

[[noreturn]] void Stop(Decode& d, ReadOutcome outcome) {
    d.outcome = outcome;
    std::longjmp(d.out, 1);
}

// --- The file, through libjpeg's source ---

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

// The next window. libjpeg reads the bytes between segments, and a run of
// fill bytes, one at a time, as far as the file goes: what it is handed
// while it looks for a marker, and in all beyond what the frame's coded
// data can take, is bounded, so that a file that goes on without its next
// marker or its end is refused after a few tens of megabytes read, however
// long it is.
boolean FillInput(j_decompress_ptr info) {
    Decode& d = Of(info);
    const uint64_t size = d.file.Size();
    const size_t n = d.next < size ? static_cast<size_t>(std::min<uint64_t>(kWindow, size - d.next)) : 0;
    if (n > 0) {
        if ((d.readingMarkers && d.handedToMarkers + n > d.limits.jpegOutsideData) || d.handed + n > d.mostHanded)
            Stop(d, ReadOutcome::kRunsOn);
        d.handed += n;
        if (d.readingMarkers) d.handedToMarkers += n;
    }
    const uint8_t* window = n > 0 ? d.file.At(d.next, n) : nullptr;
    if (window == nullptr) {
        // As libjpeg's own sources do: an end marker made up, and a warning
        // that the data ended early, which is heard as damage.
        if (d.startOfFile) ERREXIT(info, JERR_INPUT_EMPTY);
        WARNMS(info, JWRN_JPEG_EOF);
        info->src->next_input_byte = d.endMarker;
        info->src->bytes_in_buffer = sizeof d.endMarker;
        return TRUE;
    }
    info->src->next_input_byte = window;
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

// libjpeg's readers of markers: of the segments up to a scan or the end,
// and of a restart marker inside a scan's data, each passing over whatever
// comes before the marker.
int ReadMarkers(j_decompress_ptr info) {
    Decode& d = Of(info);
    d.readingMarkers = true;
    const int reached = d.readMarkers(info);
    d.readingMarkers = false;
    return reached;
}
boolean ReadRestartMarker(j_decompress_ptr info) {
    Decode& d = Of(info);
    d.readingMarkers = true;
    const boolean read = d.readRestartMarker(info);
    d.readingMarkers = false;
    return read;
}

// --- What libjpeg reports ---

void OnError(j_common_ptr info) {
    const int code = info->err->msg_code;
    // A marker of no known kind is read past, its segment skipped as stray
    // bytes, as such pictures have always been read.
    if (code == JERR_UNKNOWN_MARKER) return;
    Stop(Of(info), code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE ? ReadOutcome::kNoMemory
                                                                                : ReadOutcome::kDamaged);
}

// Every warning is heard, not only the first: a harmless one (stray bytes
// between segments) may come before the damage.
void OnMessage(j_common_ptr info, int level) {
    if (level >= 0) return;  // a trace, not a warning
    ++info->err->num_warnings;
    if (JpegWarningMadeUp(info->err->msg_code)) Stop(Of(info), ReadOutcome::kDamaged);
}

void Silent(j_common_ptr) {}

// Notes the scan whose header libjpeg read last: the blocks it covers, and
// the components that have had a scan, a sequential one or a progressive
// one's first of their DC. The components are those libjpeg found for the
// scan's identifiers, which also reads a frame that repeats one. libjpeg
// decodes every scan over all its blocks as it reads it, however little
// data it holds (an arithmetic-coded scan of none is a pass of zeros): a
// file whose scans cover the frame's blocks more often than the limits
// allow is refused before its scan is decoded.
void NoteScan(Decode& d) {
    const jpeg_decompress_struct& info = d.info;
    if (info.input_scan_number == d.scanNoted) return;
    d.scanNoted = info.input_scan_number;
    const bool first = !info.progressive_mode || (info.Ss == 0 && info.Ah == 0);
    for (int i = 0; i < info.comps_in_scan && i < MAX_COMPS_IN_SCAN; ++i) {
        const jpeg_component_info* c = info.cur_comp_info[i];
        if (c == nullptr) continue;
        d.scanBlocks += uint64_t{c->width_in_blocks} * c->height_in_blocks;
        if (first && c->component_index < MAX_COMPONENTS) d.scanned[c->component_index] = true;
    }
    if (d.scanBlocks > d.mostScanBlocks) Stop(d, ReadOutcome::kTooManyScans);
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
    d.readMarkers = std::exchange(info.marker->read_markers, &ReadMarkers);
    d.readRestartMarker = std::exchange(info.marker->read_restart_marker, &ReadRestartMarker);
    d.mostHanded = d.limits.jpegOutsideData;
    // No marker is saved: libjpeg reads JFIF's and Adobe's for the pixels
    // and skips every other segment unread.
    j.jpeg_read_header(&info, TRUE);
    // The frame the header measured, which the decode fills: libjpeg reads
    // the segments the walk skipped, and may find another.
    if (info.image_width != d.canvas.width || info.image_height != d.canvas.height ||
        static_cast<unsigned>(info.num_components) != d.components)
        return;
    d.mostHanded += d.limits.JpegMostData(info.image_width, info.image_height,
                                          static_cast<unsigned>(info.num_components));
    for (int c = 0; c < info.num_components; ++c)
        d.mostScanBlocks += uint64_t{info.comp_info[c].width_in_blocks} * info.comp_info[c].height_in_blocks;
    d.mostScanBlocks *= d.limits.jpegPasses;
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
        d.limits.JpegMemory(info.image_width, info.image_height, static_cast<unsigned>(info.num_components));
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

ReadOutcome JpegReader::Read(const PictureFile& file, const PictureHeader& header, const PixelCanvas& canvas,
                             const Limits& limits) const {
    const JpegFunctions* j = JpegFunctions::Get();
    const auto* layout = header.LayoutAs<JpegLayout>();
    if (j == nullptr || layout == nullptr) return ReadOutcome::kDamaged;
    std::unique_ptr<Decode> d;
    try {
        d = std::make_unique<Decode>(file, limits, canvas);
    } catch (const std::bad_alloc&) {
        return ReadOutcome::kNoMemory;
    }
    d->j = j;
    d->components = layout->components;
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
