#pragma once

#include <webp/decode.h>

#include "standin/SharedLibrary.h"

namespace quillfen::standin {

// The libwebp calls the WebP reader makes, looked up in the decoder's
// library by its soname the first time a WebP is read. The library's inline
// helpers (WebPGetFeatures, WebPInitDecoderConfig) call the versioned entry
// points listed here. An animation's first frame is found by the reader's
// own walk over the file's chunks, so neither the demultiplexer's library
// nor the multiplexer's (which reads metadata) is loaded.
#define QF_WEBP_FUNCTIONS(X) X(WebPGetFeaturesInternal) X(WebPInitDecoderConfigInternal) X(WebPDecode) X(WebPFreeDecBuffer)

struct WebpFunctions {
    QF_WEBP_FUNCTIONS(QF_SHARED_LIBRARY_MEMBER)

    // The process's table, looked up on the first call (any thread); null
    // when the library or one of them cannot be had.
    static const WebpFunctions* Get();
};

}  // namespace quillfen::standin
