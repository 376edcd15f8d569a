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

}  // namespace quillfen::standin
