#pragma once

#include <cstdint>

#include "standin/decoding/Contained.h"

namespace quillfen::standin {

// What reading a picture may take, in one place: the largest picture
// inserted, what a header's walk may read, what a decode may take in time
// and memory, and what each decoder may hold at once. Every reader is
// handed one; Process() is the process's, the defaults with the decode
// times the tests and the fuzzer shorten.
struct Limits {
    // --- the pictures inserted ---
    // Sides longer than a drawing surface holds, or more pixels than a
    // quarter of a gigabyte of 32-bit colour, are too large.
    long long mostSide = 32767;
    long long mostPixels = 1LL << 26;
    bool TooLarge(long long width, long long height) const {
        return width > mostSide || height > mostSide || width * height > mostPixels;
    }

    // --- a header's walk ---
    // The most a header may read of a file. What writers put ahead of the
    // image data (an ICC profile of a few MB, EXIF and extended XMP of a few
    // MB more, text chunks, an editor's private chunks) and a large
    // picture's strip tables stay well below it, and reading it costs a few
    // tens of milliseconds; past it the header is refused whatever the
    // file's length.
    uint64_t headerBytes = 64ull << 20;
    // The most data blocks of a GIF's extensions before its first image: 32
    // MB of full blocks, more than any writer puts ahead of it. The decoder
    // reads blocks one at a time, a microsecond or two each: millions of
    // one-byte blocks would cost it seconds.
    unsigned gifBlocks = 1u << 17;
    // The most strips or tiles of a TIFF measured: 16 x 16 tiles of the
    // largest picture taken, in four planes, are about a million; a file
    // declaring more is refused rather than walked. Their tables are read a
    // window at a time, well within the most a header may read.
    uint64_t tiffUnits = 1ull << 21;

    // --- a decode apart, in a child process ---
    unsigned cpuSeconds = 30;
    unsigned wallSeconds = 60;
    // Its times, and memory beyond the process's: a reader's working copies
    // (a band of strips or tiles, a file held whole) at 12 bytes a pixel,
    // and half a gigabyte for the rest.
    ChildLimits Child(long long width, long long height) const {
        ChildLimits child;
        child.cpuSeconds = cpuSeconds;
        child.wallSeconds = wallSeconds;
        child.memoryBytes = 12ull * static_cast<unsigned long long>(width * height) + (512ull << 20);
        return child;
    }

    // --- what a decoder may hold ---
    // libpng, for one chunk it reads (a colour profile inflated): its own
    // default, so that a chunk it refused before is refused still.
    uint64_t pngChunkBytes = 8000000;
    // libpng, of the file while a PNG's rows are read: twice the rows' bytes
    // as the file keeps them (filter bytes and all), more than any coding of
    // them takes with its chunks' heads, and this much more. Image data of
    // more (empty blocks, chunks of no data) costs libpng time and gives no
    // pixel.
    uint64_t pngDataBeyondRows = 1 << 20;
    // ... and from the picture's last row on, beyond that row's own bytes
    // and an eighth more: the end of the image data's stream and the chunks
    // up to the end chunk (of those jumped over, their heads). A writer
    // leaves a few bytes there; libpng inflates a stream that goes on, only
    // to drop it, at up to a thousand times its bytes, so this is 64 MB
    // inflated, a fraction of a second's work.
    uint64_t pngAfterPixels = 64 << 10;
    // libjpeg, for a frame of this size: what the coefficients of a file of
    // several scans take (64 of 2 bytes a block, for each component at most
    // the frame's blocks and an MCU's more each way) and as much again for
    // the rest. It bounds nothing an ordinary file needs, but an
    // environment's JPEGMEM cannot make such a file fail for want of a disk
    // to spill to, which libjpeg does not have.
    long JpegMemory(uint64_t width, uint64_t height, unsigned components) const {
        return static_cast<long>(2 * JpegBlocks(width, height) * 128 * components + (64ull << 20));
    }
    // libjpeg, of what it reads of a JPEG outside its scans' coded data:
    // the tables, the bytes between segments and scans (which it reads one
    // at a time), the search for the end of the picture; the header's bound.
    uint64_t jpegOutsideData = 64ull << 20;
    // ... and the most coded data a frame of this size takes: 1 KB a block
    // of each component, more than twice the densest Huffman coding of a
    // block (64 codes of 16 bits with their magnitudes, every byte
    // stuffed). libjpeg reads a run of fill bytes inside a scan's data one
    // at a time too.
    uint64_t JpegMostData(uint64_t width, uint64_t height, unsigned components) const {
        return JpegBlocks(width, height) * components * 1024;
    }
    // ... and the times its scans may cover the frame's blocks, each scan
    // decoded over all of its components' blocks however little data it
    // holds: libjpeg's progressions cover them 6 times or fewer.
    unsigned jpegPasses = 32;
    // A frame's 8 x 8 blocks of one component at most, with an MCU's more
    // each way.
    static uint64_t JpegBlocks(uint64_t width, uint64_t height) { return (width / 8 + 5) * (height / 8 + 5); }
    // libtiff, of a file's compressed strips or tiles in all: the file's
    // twice and 64 MB more, as units that share their data (a writer's one
    // copy of a blank tile) stay well below it. The header measures the
    // units' data against it; the decode lets libtiff read it twice over.
    static uint64_t TiffMostRead(uint64_t fileSize);
    // libtiff, at once, for a picture of this layout: a strip's or tile's
    // raw data (within the file), a coding's working copy of one decoded
    // (twice its bytes at most), its tables of strips, and a few megabytes
    // of colour maps and tables; where the data was not measured (old-style
    // JPEG: `unitBytes` 0), 16 bytes a pixel.
    uint64_t TiffAllocation(uint64_t width, uint64_t height, uint64_t units, uint64_t unitBytes, uint64_t fileSize) const;
    // A band of a TIFF's strips or tiles across the picture, of `bytes`,
    // beyond 16 bytes a pixel of its rows: strips or tiles far wider or
    // taller than the picture are refused, not held.
    uint64_t bandExtraBytes = 64ull << 20;
    bool BandFits(uint64_t bytes, uint32_t width, uint32_t rows) const {
        return bytes <= bandExtraBytes + 16ull * width * rows;
    }

    // The process's limits.
    static Limits Process();
    // The decode times of the process's (a test's or the fuzzer's shorter ones).
    static void SetDecodeTimes(unsigned cpuSeconds, unsigned wallSeconds);
};

}  // namespace quillfen::standin
