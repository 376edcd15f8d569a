#pragma once

// libjpeg's header needs FILE and size_t declared before it.
#include <cstddef>
#include <cstdio>
// clang-format off
#include <jpeglib.h>
// clang-format on

#include "standin/SharedLibrary.h"

namespace quillfen::standin {

// The libjpeg (libjpeg-turbo) calls the readers make, looked up in the
// library by its soname the first time a JPEG, or a TIFF whose strips are
// JPEG, is read: the same library libtiff's JPEG codec calls.
#define QF_JPEG_FUNCTIONS(X)                                                                      \
    X(jpeg_std_error) X(jpeg_CreateDecompress) X(jpeg_destroy_decompress) X(jpeg_read_header)      \
    X(jpeg_start_decompress) X(jpeg_read_scanlines) X(jpeg_finish_decompress)                      \
    X(jpeg_resync_to_restart) X(jpeg_abort_decompress)

struct JpegFunctions {
    QF_JPEG_FUNCTIONS(QF_SHARED_LIBRARY_MEMBER)

    // The process's table, looked up on the first call (any thread); null
    // when the library or one of them cannot be had.
    static const JpegFunctions* Get();
};

}  // namespace quillfen::standin
