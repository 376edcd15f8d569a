#pragma once

#include <webp/decode.h>
#include <webp/demux.h>

#include "standin/SharedLibrary.h"

namespace quillfen::standin {

// The libwebp calls the WebP reader makes, looked up in the decoder's
// library and its demultiplexer's (an animation's frames) by their sonames
// the first time a WebP is read. The library's inline helpers (WebPDecode's
// config, the demultiplexer's constructor) call the versioned entry points
// listed here.
#define QF_WEBP_FUNCTIONS(X) X(WebPGetFeaturesInternal) X(WebPInitDecoderConfigInternal) X(WebPDecode) X(WebPFreeDecBuffer)
#define QF_WEBPDEMUX_FUNCTIONS(X) \
    X(WebPDemuxInternal) X(WebPDemuxDelete) X(WebPDemuxGetI) X(WebPDemuxGetFrame) X(WebPDemuxReleaseIterator)

struct WebpFunctions {
    QF_WEBP_FUNCTIONS(QF_SHARED_LIBRARY_MEMBER)
    QF_WEBPDEMUX_FUNCTIONS(QF_SHARED_LIBRARY_MEMBER)

    // The process's table, looked up on the first call (any thread); null
    // when a library or one of them cannot be had.
    static const WebpFunctions* Get();
};

}  // namespace quillfen::standin
