#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace quillfen::standin {

// The TIFF kinds FreeImage's reader gets wrong, decoded here with libtiff,
// the one FreeImage's reader calls (looked up through its library):
// - 8-bit grey (from black or from white) or palette with more than one
//   sample, or without SamplesPerPixel: FreeImage keeps a single alpha for
//   each grey or index (the last one its rows give it) and cannot read
//   them in tiles; and 8-bit signed grey, which it reads as unsigned;
// - 16-bit grey with more than one extra sample, which FreeImage takes for
//   colour, or signed with one, which it reads as unsigned; and deep grey
//   (32 or 64 bits) with extra samples, which it refuses or, in tiles,
//   writes past its bitmap;
// - CMYK of 8 or 16 bits in tiles, whose inks FreeImage hands back as
//   colours, and with an alpha sample (strips too), which it refuses;
// - colour of 8 or 16 bits with more than one extra sample in tiles, which
//   FreeImage refuses or writes past its bitmap;
// - tiles with their samples in planes, which it refuses: grey of 8 or 16
//   bits (and of one sample of 32 bits, or floating point of 32 or 64),
//   palette, colour of 8 or 16 bits, CMYK.
// Strips or tiles, samples interleaved or in planes. The samples are read
// as FreeImage reads those of the kinds it reads right: 16 or 32 bits by
// their high byte, signed ones from their least value (black), floating
// point from 0 to 1, CMYK converted by its formula, red = (max - C) *
// (max - K) / max and so on.
enum class TiffRead {
    kNotOurs,    // for FreeImage's reader: not decoded here
    kDecoded,    // every row was handed over
    kUndecoded,  // damaged (a strip or tile its decoder could not read
                 // whole), of a layout not read, of no Photometric, of a
                 // kind FreeImage's reader must not be given, or the rows
                 // not taken
    kNoMemory,   // its strips or tiles cannot be held
};

// The Photometric a TIFF's samples are read by: the one its directory gives
// (`told`), or, where it gives none, the one readers commonly take
// (libtiff's own RGBA reader does): grey from black where one sample is a
// colour, RGB where three are, the others being its extra samples
// (`extras`, of `perPixel`). kNoPhotometric where the value given is none
// libtiff knows, or none can be taken: such a file is no picture.
constexpr unsigned kNoPhotometric = 0xFFFF;
unsigned TiffPhotometric(bool told, unsigned value, unsigned perPixel, unsigned extras);

// What a TIFF's first directory tells that decides who reads it.
struct TiffSampleLayout {
    unsigned photometric = kNoPhotometric;  // as TiffPhotometric reads it
    unsigned bits = 0;
    unsigned perPixel = 0;  // 0: SamplesPerPixel left out
    unsigned format = 0;    // SampleFormat; 0 when left out
    bool tiled = false;
    bool planes = false;    // each sample in a plane of its own
};

// Whether the kind is one of those above. Tells, from the header, which
// files are worth opening here at all: every other TIFF goes straight to
// FreeImage, unless FreeImageHoldsTiffSamples says no.
bool ReadsTiffSamples(const TiffSampleLayout& kind);

// Whether FreeImage's reader may be given a TIFF of the kind: not where its
// reader of tiles (samples interleaved) copies each tile's rows whole into
// a bitmap it sizes by its own reading of the samples, narrower than the
// file's pixels, and writes past it: two unsigned samples of 8 bits (held
// in 8), more than four of 16 (held in 64), two of 32 (held in 32). Those
// kinds not read here are refused.
bool FreeImageHoldsTiffSamples(const TiffSampleLayout& kind);

// Decodes the first image of the TIFF file at `path`, declared width by
// height, when it is of those kinds (as libtiff reads its directory, which
// may differ from the header's reading of a strange one), or refuses it
// when it is of a kind FreeImage's reader must not be given; each row as
// premultiplied ARGB
// (0xAARRGGBB) from the top to `row` (false: no more are taken). A
// picture without an alpha sample (ExtraSamples 1, premultiplied, or 2,
// straight) is opaque. Memory: a band of strips or tiles across the
// picture at a time, a band of more than 64 MB beyond 16 bytes a pixel of
// its rows refused. libtiff's reports on the calling thread are heard by a
// TiffDamageListener while it reads: a strip or tile reported damaged is
// refused.
TiffRead ReadTiffPixels(const std::string& path, long long width, long long height,
                        const std::function<bool(const uint32_t* row)>& row);

}  // namespace quillfen::standin
