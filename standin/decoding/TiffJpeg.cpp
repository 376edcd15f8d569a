#include "standin/decoding/TiffJpeg.h"

// libjpeg's header needs FILE and size_t declared before it.
#include <cstddef>
#include <cstdio>
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <algorithm>
#include <csetjmp>
#include <cstring>

#include "standin/decoding/DecoderDamage.h"
#include "standin/decoding/JpegLibrary.h"

namespace quillfen::standin {

namespace {

// libtiff's codec ends a decode of more scans than this.
constexpr int kMostScans = 100;

}  // namespace

// Kept apart from the frames that set the jump, so that nothing a longjmp
// leaves is a local of theirs.
struct TiffJpeg::State {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    jpeg_source_mgr source{};
    jpeg_progress_mgr progress{};
    std::jmp_buf out{};
    const JpegFunctions* jpeg = nullptr;
    Layout layout;
    bool created = false;
    bool usable = false;  // created, and its tables read
    Outcome outcome = Outcome::kDamaged;
    bool readingTables = false;
    const uint8_t* data = nullptr;
    size_t size = 0;
    bool scanned[MAX_COMPONENTS] = {};

    static State& Of(j_common_ptr info) { return *static_cast<State*>(info->client_data); }
    [[noreturn]] void Fail(Outcome why) {
        outcome = why;
        std::longjmp(out, 1);
    }
    void MarkScan() {
        for (int i = 0; i < info.comps_in_scan && i < MAX_COMPS_IN_SCAN; ++i)
            if (info.cur_comp_info[i] != nullptr && info.cur_comp_info[i]->component_index < MAX_COMPONENTS)
                scanned[info.cur_comp_info[i]->component_index] = true;
    }

    static void OnError(j_common_ptr info) {
        Of(info).Fail(info->err->msg_code == JERR_OUT_OF_MEMORY ? Outcome::kNoMemory : Outcome::kDamaged);
    }
    // Every warning, where libtiff's codec passes on only a unit's first.
    // The tables' own end, which libjpeg warns of when they lack their end
    // marker (or hold only the start marker), makes up no pixel.
    static void OnMessage(j_common_ptr info, int level) {
        State& state = Of(info);
        if (level < 0 && !state.readingTables && JpegWarningMadeUp(info->err->msg_code)) state.Fail(Outcome::kDamaged);
    }
    static void OnProgress(j_common_ptr info) {
        State& state = Of(info);
        if (state.info.input_scan_number >= kMostScans) state.Fail(Outcome::kDamaged);
        state.MarkScan();
    }
    // As libtiff's source: the unit's bytes; past them an end marker, warned of.
    static void InitSource(j_decompress_ptr info) {
        State& state = Of(reinterpret_cast<j_common_ptr>(info));
        state.source.next_input_byte = state.data;
        state.source.bytes_in_buffer = state.size;
    }
    static boolean FillSource(j_decompress_ptr info) {
        static const JOCTET kEnd[2] = {0xFF, JPEG_EOI};
        State& state = Of(reinterpret_cast<j_common_ptr>(info));
        WARNMS(info, JWRN_JPEG_EOF);
        state.source.next_input_byte = kEnd;
        state.source.bytes_in_buffer = 2;
        return TRUE;
    }
    static void SkipSource(j_decompress_ptr info, long bytes) {
        State& state = Of(reinterpret_cast<j_common_ptr>(info));
        if (bytes <= 0) return;
        if (static_cast<size_t>(bytes) > state.source.bytes_in_buffer) {
            FillSource(info);
            return;
        }
        state.source.next_input_byte += bytes;
        state.source.bytes_in_buffer -= static_cast<size_t>(bytes);
    }
    static void TermSource(j_decompress_ptr) {}
};

namespace {

// Creates the decompressor and reads the tables; false when they are none
// libtiff's codec takes (it then fails on every unit).
bool Start(TiffJpeg::State& s, std::span<const uint8_t> tables) {
    if (setjmp(s.out) != 0) return false;
    const JpegFunctions& j = *s.jpeg;
    s.info.err = j.jpeg_std_error(&s.errors);
    s.errors.error_exit = &TiffJpeg::State::OnError;
    s.errors.emit_message = &TiffJpeg::State::OnMessage;
    j.jpeg_CreateDecompress(&s.info, JPEG_LIB_VERSION, sizeof s.info);
    s.created = true;
    s.info.client_data = &s;
    s.source.init_source = &TiffJpeg::State::InitSource;
    s.source.fill_input_buffer = &TiffJpeg::State::FillSource;
    s.source.skip_input_data = &TiffJpeg::State::SkipSource;
    s.source.resync_to_restart = j.jpeg_resync_to_restart;
    s.source.term_source = &TiffJpeg::State::TermSource;
    s.info.src = &s.source;
    s.progress.progress_monitor = &TiffJpeg::State::OnProgress;
    s.info.progress = &s.progress;
    if (!tables.empty()) {
        s.readingTables = true;
        s.data = tables.data();
        s.size = tables.size();
        if (j.jpeg_read_header(&s.info, FALSE) != JPEG_HEADER_TABLES_ONLY) return false;
        s.readingTables = false;
    }
    return true;
}

TiffJpeg::Outcome DecodeUnit(TiffJpeg::State& s, uint32_t firstRow, unsigned plane, uint8_t* out, size_t rowBytes,
                             uint32_t rows) {
    if (setjmp(s.out) != 0) return s.outcome;
    const JpegFunctions& j = *s.jpeg;
    const TiffJpeg::Layout& l = s.layout;
    j.jpeg_abort_decompress(&s.info);
    std::fill(std::begin(s.scanned), std::end(s.scanned), false);
    if (j.jpeg_read_header(&s.info, TRUE) != JPEG_HEADER_OK) return TiffJpeg::Outcome::kDamaged;
    const jpeg_decompress_struct& info = s.info;
    // The strip or tile libtiff expects, of a plane's downsampled component
    // past the first.
    uint32_t segmentWidth = l.unitWidth, segmentRows = l.unitRows;
    if (!l.tiled) segmentRows = std::min(l.unitRows, l.height - firstRow);
    if (l.separate && plane > 0) {
        segmentWidth = (segmentWidth + l.hSampling - 1) / l.hSampling;
        segmentRows = (segmentRows + l.vSampling - 1) / l.vSampling;
    }
    // Smaller: warned of; larger: refused, but for a last strip coded at
    // the full strip's height, of which the rows left are read.
    if (info.image_width < segmentWidth || info.image_height < segmentRows) return TiffJpeg::Outcome::kDamaged;
    const bool tallLast = info.image_width == segmentWidth && info.image_height > segmentRows &&
                          firstRow + segmentRows == l.height && !l.tiled;
    if (!tallLast && (info.image_width > segmentWidth || info.image_height > segmentRows)) return TiffJpeg::Outcome::kDamaged;
    if (info.num_components != static_cast<int>(l.separate ? 1 : l.samples) ||
        info.data_precision != static_cast<int>(l.bits) || info.progressive_mode)
        return TiffJpeg::Outcome::kDamaged;
    const bool ycbcr = l.ycbcr && !l.separate;
    const int hWant = ycbcr ? static_cast<int>(l.hSampling) : 1, vWant = ycbcr ? static_cast<int>(l.vSampling) : 1;
    if (info.comp_info[0].h_samp_factor != (l.separate ? 1 : hWant) || info.comp_info[0].v_samp_factor != (l.separate ? 1 : vWant))
        return TiffJpeg::Outcome::kDamaged;
    for (int c = 1; c < info.num_components; ++c)
        if (info.comp_info[c].h_samp_factor != 1 || info.comp_info[c].v_samp_factor != 1) return TiffJpeg::Outcome::kDamaged;
    if (ycbcr && l.toRgb) {
        s.info.jpeg_color_space = JCS_YCbCr;
        s.info.out_color_space = JCS_RGB;
    } else {
        s.info.jpeg_color_space = JCS_UNKNOWN;
        s.info.out_color_space = JCS_UNKNOWN;
        // Downsampled samples handed over as they are: no reader asks for them.
        if (!l.separate && (hWant != 1 || vWant != 1)) return TiffJpeg::Outcome::kDamaged;
    }
    s.info.raw_data_out = FALSE;
    s.MarkScan();
    j.jpeg_start_decompress(&s.info);
    if (static_cast<size_t>(info.output_width) * static_cast<size_t>(info.output_components) > rowBytes)
        return TiffJpeg::Outcome::kDamaged;
    const uint32_t lines = std::min(rows, info.output_height);
    for (uint32_t y = 0; y < lines; ++y) {
        JSAMPROW row = out + y * rowBytes;
        if (j.jpeg_read_scanlines(&s.info, &row, 1) != 1) return TiffJpeg::Outcome::kDamaged;
    }
    if (info.output_scanline >= info.output_height) j.jpeg_finish_decompress(&s.info);
    for (int c = 0; c < info.num_components && c < MAX_COMPONENTS; ++c)
        if (!s.scanned[c]) return TiffJpeg::Outcome::kDamaged;
    return TiffJpeg::Outcome::kRead;
}

}  // namespace

TiffJpeg::TiffJpeg(const JpegFunctions& jpeg, const Layout& layout, std::span<const uint8_t> tables)
    : state_(std::make_unique<State>()) {
    state_->jpeg = &jpeg;
    state_->layout = layout;
    state_->usable = Start(*state_, tables);
}

TiffJpeg::~TiffJpeg() {
    if (state_->created) state_->jpeg->jpeg_destroy_decompress(&state_->info);
}

TiffJpeg::Outcome TiffJpeg::Decode(std::span<const uint8_t> data, uint32_t firstRow, unsigned plane, uint8_t* out,
                                   size_t rowBytes, uint32_t rows) {
    if (!state_->usable) return Outcome::kDamaged;
    state_->data = data.data();
    state_->size = data.size();
    return DecodeUnit(*state_, firstRow, plane, out, rowBytes, rows);
}

}  // namespace quillfen::standin
