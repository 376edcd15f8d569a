#pragma once

#include <cstdio>

namespace quillfen::standin {

// How many pixels the LZW data of a GIF file's first image gives, from the
// start of `file`, counted up to its end code, the end of its data or a
// code no encoder writes, and no further than `most`. The reader makes up
// the pixels its data lacks; a count below the image's declared pixels
// tells that it would. Reads the file once, in order; 0 when it holds no
// image.
unsigned long long CountGifPixels(std::FILE* file, unsigned long long most);

// What OpenGifFirstImage tells of the file's first image.
struct GifFirstImage {
    // Its pixels, counted as CountGifPixels counts them.
    unsigned long long pixels = 0;
    // Its rows come in four interlaced passes; the stream gives them to the
    // reader as rows in the order of the data (GifStoredRow places them).
    bool interlaced = false;
    // Set by the stream: the file became shorter than the walk found it,
    // and the reader was given zeros for what it lacks.
    bool changed = false;
};

// The GIF file as far as its reader needs it for the first image, as a
// stream of its own: the file up to the end of the data sub-block in which
// the image's pixels (counted into `image`) are whole or its data ends,
// then the empty block that closes the data and the trailer. A last
// sub-block the file cuts short is given as far as the file holds it. The
// reader walks every block up to the trailer before it decodes the first
// image, keeping every comment, and refuses a file without one; what
// follows the image (more frames, comments, stray bytes or the end of the
// file) is never read. Walks `file` once from its start; the stream reads
// `file`'s descriptor, which must stay open while it is, and sets
// `image.changed`, which must outlast it. Null when the file holds no image
// or the stream cannot be made.
std::FILE* OpenGifFirstImage(std::FILE* file, unsigned long long most, GifFirstImage& image);

// Where row `row` of an interlaced image `height` rows tall comes in its
// data: every eighth row from the first, every eighth from the fifth,
// every fourth from the third, then every second from the second.
unsigned long long GifStoredRow(unsigned long long row, unsigned long long height);

// For the tests: called once the walk over the first image is done, before
// the stream reads the file, as another program cutting it then would.
void SetGifWalkedHook(void (*hook)());

}  // namespace quillfen::standin
