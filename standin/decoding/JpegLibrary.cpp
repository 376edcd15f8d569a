/*
 * Looks up libjpeg's functions by soname once, then hands every caller that table, or null when
 * loading failed.
 */
#include "standin/decoding/JpegLibrary.h"

namespace quillfen::standin {

const JpegFunctions* JpegFunctions::Get() {
    static const char* const names[] = {QF_JPEG_FUNCTIONS(QF_SHARED_LIBRARY_NAME)};
    // A function-local static, so the lookup runs once even when threads first call together.
    static const auto loaded = LoadSharedLibrary<JpegFunctions>(
        QF_JPEG_SONAME, names, [](JpegFunctions* table, auto next) { QF_JPEG_FUNCTIONS(QF_SHARED_LIBRARY_SET) });
    return loaded.ok ? &loaded.functions : nullptr;
}

}  // namespace quillfen::standin
