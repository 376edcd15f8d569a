// The picture intake: any bytes as an image file the user inserts, through
// the host's AddPicture as `shape picture` calls it: the type from the
// content, the header's size, the limits, then the decode in its bounded
// child. A decoder that fails on the file ends its child and the file is
// refused: that is the intake working, never a finding. But a memory error
// or undefined behaviour the sanitizers report in the child, in a library's
// decoder or in our own readers that run there, ends this process too (see
// RunInChild), and is a finding, as is anything in our code here: the
// type, the header and the containment.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "fuzz/FuzzHost.h"
#include "platform/excel/Shape.h"
#include "platform/excel/ShapeConstants.h"
#include "platform/excel/Shapes.h"
#include "runtime/VbError.h"
#include "standin/Host.h"
#include "standin/Worksheet.h"
#include "standin/decoding/PictureDecoder.h"

using namespace quillfen;

namespace {

// The file the input is written to, one per fuzzing process, in memory
// where the system has a memory file system.
const std::string& InputPath() {
    static const std::string path = [] {
        std::error_code ec;
        const std::filesystem::path folder =
            std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
        // Decoder faults end the child well within libFuzzer's own timeout.
        standin::Limits::SetDecodeTimes(2, 4);
        return (folder / ("qf_fuzz_picture_" + std::to_string(::getpid()))).string();
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& fuzz = fuzz::FuzzHost::Get();
    fuzz.Reset();
    const std::string& path = InputPath();
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return 0;
    const bool written = std::fwrite(data, 1, size, out) == size;
    if (std::fclose(out) != 0 || !written) {
        std::remove(path.c_str());
        return 0;
    }
    excel::Shapes& shapes = fuzz.host().ActiveWorksheet()->Shapes();
    try {
        shapes.AddPicture(path, excel::msoFalse, excel::msoTrue, 0, 0, -1, -1)->Delete();
    } catch (const VbError&) {
    }
    std::remove(path.c_str());
    return 0;
}
