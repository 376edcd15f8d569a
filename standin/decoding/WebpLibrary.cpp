#include "standin/decoding/WebpLibrary.h"

namespace quillfen::standin {

const WebpFunctions* WebpFunctions::Get() {
    static const WebpFunctions* const table = []() -> const WebpFunctions* {
        static const char* const decoder[] = {QF_WEBP_FUNCTIONS(QF_SHARED_LIBRARY_NAME)};
        static const char* const demux[] = {QF_WEBPDEMUX_FUNCTIONS(QF_SHARED_LIBRARY_NAME)};
        static WebpFunctions functions;
        const auto first = LoadSharedLibrary<WebpFunctions>(
            QF_WEBP_SONAME, decoder, [](WebpFunctions* table, auto next) { QF_WEBP_FUNCTIONS(QF_SHARED_LIBRARY_SET) });
        const auto second = LoadSharedLibrary<WebpFunctions>(
            QF_WEBPDEMUX_SONAME, demux, [](WebpFunctions* table, auto next) { QF_WEBPDEMUX_FUNCTIONS(QF_SHARED_LIBRARY_SET) });
        if (!first.ok || !second.ok) return nullptr;
        functions = first.functions;
#define QF_WEBP_TAKE(name) functions.name = second.functions.name;
        QF_WEBPDEMUX_FUNCTIONS(QF_WEBP_TAKE)
#undef QF_WEBP_TAKE
        return &functions;
    }();
    return table;
}

}  // namespace quillfen::standin
