/*
 * An image list that holds its name, an icon size and its pictures in the order they were added.
 * Adding, clearing and indexing are done in ImageList.cpp.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ImageList.h"

namespace quillfen::standin {

class ImageList : public ui::ImageList {
public:
    explicit ImageList(std::string name) : name_(std::move(name)) {}

    const std::string& Name() const override { return name_; }
    int IconWidth() const override { return width_; }
    int IconHeight() const override { return height_; }
    void SetIconSize(int width, int height) override;
    long ImageCount() const override { return static_cast<long>(pictures_.size()); }
    long AddPicture(std::shared_ptr<const os::Picture> picture) override;
    long AddFromFile(const std::string& path) override;
    // Emptying the list lets SetIconSize be called again.
    void Clear() override { pictures_.clear(); }
    std::shared_ptr<const os::Picture> ItemPicture(long index) const override;

private:
    std::string name_;
    // The icon size is 16 by 16 until SetIconSize changes it.
    int width_ = 16;
    int height_ = 16;
    // Pictures are in the order added, and ItemPicture's index 1 maps to the front.
    std::vector<std::shared_ptr<const os::Picture>> pictures_;
};

}  // namespace quillfen::standin
