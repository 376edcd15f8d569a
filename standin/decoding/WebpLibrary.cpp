/*
 * Looks up libwebp's calls once per process, by the decoder library's soname, and hands out the
 * shared table.
 */
#include "standin/decoding/WebpLibrary.h"

namespace quillfen::standin {

const WebpFunctions* WebpFunctions::Get() {
    static const char* const names[] = {QF_WEBP_FUNCTIONS(QF_SHARED_LIBRARY_NAME)};
    static const auto loaded = LoadSharedLibrary<WebpFunctions>(
        QF_WEBP_SONAME, names, [](WebpFunctions* table, auto next) { QF_WEBP_FUNCTIONS(QF_SHARED_LIBRARY_SET) });
    // The static load runs only once, so after a failed load every later call also returns null.
    return loaded.ok ? &loaded.functions : nullptr;
}

}  // namespace quillfen::standin
