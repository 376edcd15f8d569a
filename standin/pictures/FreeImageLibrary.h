#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/ImageLibrary.h"

struct FIBITMAP;

namespace quillfen::standin {

class Faults;

// The picture export's image library over FreeImage. Handles are numbers
// unique in the process, each naming one FreeImage bitmap this object owns;
// whatever is still held when the object goes is released with it. No
// operation changes a bitmap in place (each makes a new one), so a clone
// shares its original's pixels: a copy costs no memory until it differs, and
// a bitmap file read back that holds a held image's very pixels shares them.
// Operations raise the error a test arms for "ImageLibrary.<operation>".
class FreeImageLibrary : public os::ImageLibrary {
public:
    // Raises the fault armed for a member, if any.
    using FaultCheck = std::function<void(const std::string& member)>;

    explicit FreeImageLibrary(Faults* faults = nullptr);
    explicit FreeImageLibrary(FaultCheck faults) : faults_(std::move(faults)) {}
    ~FreeImageLibrary() override;
    FreeImageLibrary(const FreeImageLibrary&) = delete;
    FreeImageLibrary& operator=(const FreeImageLibrary&) = delete;

    bool CreateFromPicture(const os::Picture& picture, long& handle, long flags) override;
    long Width(long handle) override;
    long Height(long handle) override;
    bool Clone(long handle, long& out) override;
    bool Rescale(long& handle, long width, long height, long filter) override;
    bool ToPicture(long handle, std::shared_ptr<os::Picture>& picture) override;
    bool PrepareForSave(long handle, long flags) override;
    bool CopyForSave(long handle, long& out) override;
    bool Save(long handle, const std::string& path, long format, long flags, bool convert) override;
    bool Load(const std::string& path, long& handle, long format, long flags) override;
    void Free(long& handle) override;
    std::string LastErrorText() override;

    // Called with the path of every picture file written (the host's journal).
    void OnWritten(std::function<void(const std::string&)> written) { written_ = std::move(written); }

    // Images held; for tests of the callers' freeing.
    size_t HeldImages() const { return images_.size(); }
    // The bytes of pixels held, each block once however many images share it.
    size_t HeldPixelBytes() const;

private:
    // Raises an armed fault of the operation, then clears the error text.
    void Begin(std::string_view operation);
    FIBITMAP* Find(long handle);
    long Add(FIBITMAP* bitmap);
    long Add(std::shared_ptr<FIBITMAP> bitmap);
    bool Fail(std::string text);
    bool SaveEmf(FIBITMAP* bitmap, const std::string& path);
    bool Written(const std::string& path);

    FaultCheck faults_;
    std::map<long, std::shared_ptr<FIBITMAP>> images_;
    std::string error_;
    std::function<void(const std::string&)> written_;
};

}  // namespace quillfen::standin
