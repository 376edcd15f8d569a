#pragma once

#include <string>

#include "standin/decoding/PictureReader.h"

namespace quillfen::standin {

// JPEG files read with libjpeg (libjpeg-turbo) in one decode: its standard
// decode (the accurate DCT, smooth chroma upsampling), the pixels djpeg
// shows, written straight into the canvas. Grey, YCbCr and RGB come out of
// libjpeg as the canvas's pixels; CMYK and YCCK as djpeg shows them in
// colour, each of libjpeg's C, M and Y by its K, rounded. Frames of two
// components, or of five and more, are of no colour space read.
//
// The file is damaged when libjpeg warns of pixels it made up (the data
// ended, a code that is none, a restart marker out of turn), fails on it,
// or when its data ends before every component of the frame has had a scan
// (of a progressive file, the first scan of its DC), which libjpeg leaves
// grey without a word. libjpeg reads only what it needs of the markers for
// the pixels (JFIF's and Adobe's); every other segment, Exif, ICC,
// Photoshop, XMP, comments, is skipped unread.
//
// A decode's work is bounded by its picture, not by its file's length:
// libjpeg reads the bytes between segments and scans, and the search for
// the end of the picture, a byte at a time, and decodes every scan over all
// its blocks however little data it holds. What it reads outside the scans'
// coded data, what it reads in all beyond what the frame's coded data can
// take, and the times its scans cover the frame's blocks are bounded by the
// limits (jpegOutsideData, JpegMostData, jpegPasses); past them the file is
// refused, telling why.

// What a JPEG's frame declares beyond its size: its colour components,
// which name a frame of a kind not read, and which the frame libjpeg finds
// has too (the walk skips by their length segments libjpeg reads as stray
// bytes, so a frame may hide from either).
struct JpegLayout : PictureLayout {
    unsigned components = 0;
    std::string Kind() const override;
};

class JpegReader : public PictureReader {
public:
    void Measure(const PictureFile& file, const Limits& limits, PictureHeader& header) const override;
    ReadOutcome Read(const PictureFile& file, const PictureHeader& header, const PixelCanvas& canvas,
                     const Limits& limits) const override;
    bool Prepare() const override;
};

}  // namespace quillfen::standin
