#pragma once

#include <cstdio>
#include <string>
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

// The rest serves FreeImage's reader, which reaches libjpeg and libtiff
// through their process-wide handlers, until it goes.

// Looks up libjpeg's and libtiff's functions and has libtiff's reports
// heard, once in the process. Done before a decode is forked, so that no
// child opens the library again for its picture.
void PrepareDecoderChecks();

// Whether a JPEG file's data ends, at its end marker or at the file's end,
// before every component of its frame has had a scan (of a progressive
// file, the first scan of its DC coefficients): libjpeg leaves the
// coefficients of the rest zero, all grey, and warns of nothing. A scan
// header is taken as the scan, whose own data ending early libjpeg does
// warn of. A scan's components are found by their identifiers as libjpeg
// finds them, which also reads a frame that repeats an identifier. Walks
// the file's markers from its start, skipping scans' data.
bool JpegComponentsUnscanned(std::FILE* file);

// Decodes a JPEG file's scans from its start with libjpeg, hearing every
// warning, and tells whether it reported data that ended early or was
// corrupt where it had to make up pixels: the end of the file before the
// end of the picture, a marker inside a scan's data, a code that is none,
// a restart marker out of turn. Bytes skipped between segments, and
// notices that lose nothing, are no damage. FreeImage hears only libjpeg's
// first warning of a file, which may be a harmless one. True as well when
// libjpeg fails on the file or cannot be reached. The file is read from
// its start; where it is left is unspecified.
bool JpegDataDamaged(std::FILE* file);

// Whether a JPEG-compressed strip or tile of a TIFF file (read by offset
// through `fd`, which stays open) is damaged: its data ends before every
// component of its frame has had a scan, as JpegComponentsUnscanned tells
// of a file; or, once libjpeg has `warned` through libtiff (which passes
// on only its first warning of a unit), decoded once more with libjpeg
// after the tables the file keeps apart, it reports made-up pixels as
// JpegDataDamaged hears them. False for a TIFF of another compression. True
// as well when the file or a unit cannot be read, or libjpeg fails on one.
bool TiffJpegDataDamaged(int fd, bool warned);

// While alive, hears what libtiff reports on the calling thread (its
// handlers are process-wide, installed once, and pass every report on to
// those they replaced) and notes a strip or tile whose data lost pixels.
class TiffDamageListener {
public:
    TiffDamageListener();
    ~TiffDamageListener();
    TiffDamageListener(const TiffDamageListener&) = delete;
    TiffDamageListener& operator=(const TiffDamageListener&) = delete;

    // Whether a strip's or a tile's data was reported unread or misread.
    bool Heard() const { return heard_; }
    // Whether libjpeg, through libtiff's JPEG codec, warned of something
    // harmless: libjpeg passes on only its first warning of a strip or a
    // tile, and what follows it is then heard by TiffJpegDataDamaged alone.
    bool JpegWarned() const { return jpegWarned_; }
    // Takes one of libtiff's reports: its module (the routine, or the
    // file's name) and text.
    void Hear(bool error, const char* module, const std::string& text);

private:
    TiffDamageListener* outer_;
    bool heard_ = false;
    bool jpegWarned_ = false;
};

}  // namespace quillfen::standin
