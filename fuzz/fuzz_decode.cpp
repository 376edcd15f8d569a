// One format's reader, fed any bytes as a picture file of that format: the
// header, then the decode in the process, with no child between them, so
// that the fuzzer's coverage follows the reader and its library's calls and
// the sanitizers see the reader's own code. The harness is built once per
// format (QF_DECODE_TYPE); input of another type is left at its header. A
// reader that crashes, reads or writes out of bounds, loops or takes memory
// without bound on some input is a finding here, where in an insert its
// child would only be refused.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "runtime/VbError.h"
#include "standin/decoding/ImageHeader.h"
#include "standin/decoding/PictureDecoder.h"
#include "standin/decoding/PictureFile.h"

using namespace quillfen;

namespace {

// A file in memory for each input, read as a picture file is: by offset,
// through a descriptor.
class MemoryFile {
public:
    MemoryFile(const uint8_t* data, size_t size) : fd_(::memfd_create("qf_fuzz_decode", MFD_CLOEXEC)) {
        for (size_t at = 0; fd_ >= 0 && at < size;) {
            const ssize_t n = ::write(fd_, data + at, size - at);
            if (n <= 0) {
                ::close(fd_);
                fd_ = -1;
                break;
            }
            at += static_cast<size_t>(n);
        }
        size_ = size;
    }
    ~MemoryFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    bool Made() const { return fd_ >= 0; }
    standin::PictureFile File() const { return standin::PictureFile(fd_, size_); }

private:
    int fd_;
    size_t size_ = 0;
};

// Pictures up to this many pixels are decoded: a decode's cost and memory
// grow with the size a header declares, which a mutation changes at will,
// and larger ones run the same code more slowly.
constexpr long long kMostPixels = 1LL << 22;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const MemoryFile memory(data, size);
    if (!memory.Made()) return 0;
    const standin::PictureFile file = memory.File();
    const standin::PictureHeader header = standin::ImageHeader::Read(file);
    if (header.type != standin::PictureType::QF_DECODE_TYPE || !header.Sized() || header.cut ||
        header.width * header.height > kMostPixels)
        return 0;
    try {
        standin::PictureDecoder::ReadPixels(file, header, standin::PictureDecoder::Decoding::kInProcess);
    } catch (const VbError&) {
    }
    return 0;
}
