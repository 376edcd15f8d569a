#pragma once

#include <string_view>

namespace quillfen::standin {

// What the decoders report of a file whose data they could not read whole:
// the pixels they hand back are then partly made up (grey, zeros, a copy of
// the rows before), and the file is damaged.

// Whether a warning of libjpeg (its message code) tells of pixels it made
// up: the data ended (the file, or a scan's data at a marker, the rest
// grey), a code that is none, a restart marker out of turn. Not those of
// bytes skipped between segments, of an unknown JFIF revision or colour
// transform, or of an odd progression: the pixels are the file's.
bool JpegWarningMadeUp(int code);

// What a report of libtiff (its module, the routine or the file's name, and
// text) tells of the pixels.
enum class TiffReportHarm {
    kNone,        // of something else, or of nothing lost
    kDamage,      // a strip's or a tile's data unread or misread
    kJpegNotice,  // a warning of libjpeg's, through libtiff's JPEG codec, of nothing lost
};
TiffReportHarm HearTiffReport(bool error, std::string_view module, std::string_view text);

}  // namespace quillfen::standin
