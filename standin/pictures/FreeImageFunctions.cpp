/*
 * Loads the FreeImage library once per process on first use, and keeps a per-thread copy of the
 * last message its callback reported.
 */
#include "standin/pictures/FreeImageFunctions.h"

#include <mutex>

namespace quillfen::standin {

namespace {

const LoadedLibrary<FreeImageFunctions>& Process() {
    static const char* const names[] = {QF_FREEIMAGE_FUNCTIONS(QF_SHARED_LIBRARY_NAME)};
    // A function-local static, so the load runs once even when threads race to the first call. Its
    // result, failure included, is kept for the rest of the process.
    static const auto loaded = LoadSharedLibrary<FreeImageFunctions>(
        QF_FREEIMAGE_SONAME, names, [](FreeImageFunctions* table, auto next) { QF_FREEIMAGE_FUNCTIONS(QF_SHARED_LIBRARY_SET) });
    return loaded;
}

thread_local std::string t_message;

void OnMessage(FREE_IMAGE_FORMAT, const char* message) { t_message = message != nullptr ? message : ""; }

}  // namespace

void ListenToFreeImage() {
    static std::once_flag once;
    std::call_once(once, [] { Fi().FreeImage_SetOutputMessage(OnMessage); });
}

std::string& FreeImageMessage() { return t_message; }

const FreeImageFunctions* FreeImageFunctions::Get() { return Process().ok ? &Process().functions : nullptr; }

const std::string& FreeImageFunctions::Failure() { return Process().failure; }

}  // namespace quillfen::standin
