#pragma once

#include <FreeImage.h>

#include <string>

#include "standin/SharedLibrary.h"

namespace quillfen::standin {

// The FreeImage calls the pictures code makes, each a pointer looked up at
// first use: FreeImage and its codecs cost a run a third of its start-up,
// and most runs never write a picture. Its writers and the bitmap calls they
// need, and none of its loaders: every picture file is read by its format's
// own reader (standin/decoding), whose pixels alone FreeImage is given.
// Default arguments of the library's declarations do not carry over to the
// pointers.
#define QF_FREEIMAGE_FUNCTIONS(X)                                                                     \
    X(FreeImage_SetOutputMessage) X(FreeImage_FIFSupportsExportBPP) X(FreeImage_Unload)               \
    X(FreeImage_Allocate) X(FreeImage_ConvertFromRawBitsEx) X(FreeImage_ConvertTo24Bits)              \
    X(FreeImage_ColorQuantize) X(FreeImage_Rescale) X(FreeImage_HasPixels)                            \
    X(FreeImage_GetImageType) X(FreeImage_GetBPP) X(FreeImage_GetWidth) X(FreeImage_GetHeight)        \
    X(FreeImage_GetPitch) X(FreeImage_GetBits) X(FreeImage_GetScanLine) X(FreeImage_GetDotsPerMeterX) \
    X(FreeImage_GetDotsPerMeterY) X(FreeImage_SetDotsPerMeterX) X(FreeImage_SetDotsPerMeterY)         \
    X(FreeImage_OpenMemory) X(FreeImage_SaveToMemory) X(FreeImage_AcquireMemory) X(FreeImage_CloseMemory)

struct FreeImageFunctions {
    QF_FREEIMAGE_FUNCTIONS(QF_SHARED_LIBRARY_MEMBER)

    // The process's library, loaded on the first call (any thread); null
    // when it cannot be loaded, with the reason in Failure().
    static const FreeImageFunctions* Get();
    static const std::string& Failure();
};

// The loaded library's functions; only for code reached once Get() has
// answered (a library object exists, or the caller checked).
inline const FreeImageFunctions& Fi() { return *FreeImageFunctions::Get(); }

// FreeImage reports its failures through one process-wide callback. Once
// listened to (for the library's lifetime, any thread), the last text of the
// calling thread is kept in FreeImageMessage(), for the operation that
// caused it; clear it before the operation. Only once Get() has answered.
void ListenToFreeImage();
std::string& FreeImageMessage();

}  // namespace quillfen::standin
