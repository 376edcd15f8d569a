#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/Clipboard.h"

namespace quillfen::standin {

// The stand-in clipboard: blocks under numbered formats, private formats
// registered by name (numbers from 0xC000), and blocks rendered only when
// someone reads them, as the host renders copied pictures.
//
// Picture formats: bitmap (2) and device-independent bitmap (8) hold a
// packed DIB, and the system offers each for the other. Metafile (3) and
// enhanced metafile (14) blocks also carry a packed DIB here: there is no
// metafile player, and a reader only ever wants the raster. The two
// metafile formats are not synthesised from one another, so a reader that
// asks for them in order sees exactly what was put.
class Clipboard : public os::Clipboard {
public:
    // Produces a block on first read; nothing means the owner could not
    // render it, and the format then reads as absent.
    using Renderer = std::function<std::optional<std::vector<uint8_t>>()>;
    // The same, for a block that may be shared with other formats (and with
    // its owner) instead of copied for each: a large picture is held once.
    using Block = std::shared_ptr<const std::vector<uint8_t>>;
    using SharedRenderer = std::function<Block()>;

    bool Open() override;
    void Close() override { open_ = false; }
    bool Empty() override;
    unsigned RegisterFormat(const std::string& name) override;
    bool SetData(unsigned format, std::vector<uint8_t> data) override;
    bool HasFormat(unsigned format) const override;
    std::optional<std::vector<uint8_t>> GetData(unsigned format) override;
    void SetPicture(const os::Picture& picture) override;
    std::shared_ptr<os::Picture> GetPicture() override;
    std::shared_ptr<os::Picture> GetPictureOf(unsigned format) override;
    void SetText(const std::string& text) override;
    std::string GetText() override;

    // A block rendered on first read; replaces the contents.
    void SetDelayed(unsigned format, std::function<std::vector<uint8_t>()> render);
    // Adds a block rendered on first read; the clipboard must be open, as
    // for SetData. False when refused.
    bool Offer(unsigned format, Renderer render);
    bool OfferShared(unsigned format, SharedRenderer render);
    // Replaces the contents with a picture under each of the formats (for
    // tests and drivers: any picture under any picture format).
    void PutPicture(const os::Picture& picture, const std::vector<unsigned>& formats);
    // Another program holds the clipboard: opening fails.
    void SetBusy(bool busy) { busy_ = busy; }
    // The system refuses new blocks (out of memory).
    void SetRefuseData(bool refuse) { refuse_ = refuse; }
    bool IsOpen() const { return open_; }
    // The name of a registered format ("" for a standard one).
    std::string FormatName(unsigned format) const;
    std::vector<unsigned> Formats() const override;
    // Whether the format's block is still waiting to be rendered.
    bool IsDelayed(unsigned format) const;

    // Each change and read, in order ("set 8", "read 49152", "empty").
    const std::vector<std::string>& Traffic() const { return traffic_; }
    void OnTraffic(std::function<void(const std::string&)> listener) { listener_ = std::move(listener); }

private:
    struct Entry {
        unsigned format;
        Block data;  // null: absent
        SharedRenderer render;  // set while the block waits to be rendered
    };
    // The block answering a request, rendered on first read; null when absent.
    Block Read(unsigned format);
    void Note(const std::string& what);
    void OpenOrRaise();
    Entry* Find(unsigned format);
    const Entry* Find(unsigned format) const;
    // The format that answers a request: the one asked for, or its
    // synthesised counterpart (bitmap for DIB and back).
    unsigned Source(unsigned format) const;

    bool open_ = false;
    bool busy_ = false;
    bool refuse_ = false;
    std::vector<Entry> entries_;
    std::map<std::string, unsigned> registered_;
    unsigned nextFormat_ = 0xC000;
    std::vector<std::string> traffic_;
    std::function<void(const std::string&)> listener_;
};

}  // namespace quillfen::standin
