#include "standin/decoding/DecoderDamage.h"

// libjpeg's header needs FILE and size_t declared before it.
#include <cstddef>
#include <cstdio>
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <algorithm>
#include <iterator>
#include <string_view>

#include "standin/decoding/JpegLibrary.h"

namespace quillfen::standin {

namespace {

// libjpeg's warnings of pixels it made up: the data ended (the file, or a
// scan's data at a marker, the rest grey), a code that is none, a restart
// marker out of turn (the intervals between resynchronised). Not those of
// bytes it skipped between segments, of an unknown JFIF revision or colour
// transform, or of an odd progression: the pixels are the file's.
constexpr int kMadeUp[] = {JWRN_JPEG_EOF, JWRN_HIT_MARKER, JWRN_HUFF_BAD_CODE, JWRN_ARITH_BAD_CODE, JWRN_MUST_RESYNC};

// The literal start of libjpeg's text of a message, up to its first value.
std::string_view MessageStart(const jpeg_error_mgr& errors, int code) {
    const std::string_view format = errors.jpeg_message_table[code];
    return format.substr(0, format.find('%'));
}

// The routines of libtiff that read a strip's or a tile's data and decode
// it: its codecs' (LZWDecode, ZIPPreDecode, DumpModeDecode ...; libjpeg's
// messages through its JPEG codec), the reading of strips and tiles, the
// assembling of their samples. Not the reading of the directory and its
// tags, which also reports on tags asked for that the file lacks.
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
    const JpegFunctions* d = JpegFunctions::Get();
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

}  // namespace quillfen::standin
