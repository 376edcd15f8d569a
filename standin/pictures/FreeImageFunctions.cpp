#include "standin/pictures/FreeImageFunctions.h"

namespace quillfen::standin {

namespace {

const LoadedLibrary<FreeImageFunctions>& Process() {
    static const char* const names[] = {QF_FREEIMAGE_FUNCTIONS(QF_SHARED_LIBRARY_NAME)};
    static const auto loaded = LoadSharedLibrary<FreeImageFunctions>(
        QF_FREEIMAGE_SONAME, names, [](FreeImageFunctions* table, auto next) { QF_FREEIMAGE_FUNCTIONS(QF_SHARED_LIBRARY_SET) });
    return loaded;
}

}  // namespace

const FreeImageFunctions* FreeImageFunctions::Get() { return Process().ok ? &Process().functions : nullptr; }

const std::string& FreeImageFunctions::Failure() { return Process().failure; }

}  // namespace quillfen::standin
