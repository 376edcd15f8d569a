#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/os/Clipboard.h"

namespace quillfen::standin {

// The stand-in clipboard: blocks under numbered formats, private formats
// registered by name (numbers from 0xC000), and blocks rendered only when
// someone reads them, as the host renders copied pictures.
class Clipboard : public os::Clipboard {
public:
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
    // Another program holds the clipboard: opening fails.
    void SetBusy(bool busy) { busy_ = busy; }
    // The system refuses new blocks (out of memory).
    void SetRefuseData(bool refuse) { refuse_ = refuse; }
    bool IsOpen() const { return open_; }
    // The name of a registered format ("" for a standard one).
    std::string FormatName(unsigned format) const;
    std::vector<unsigned> Formats() const;

    // Each change and read, in order ("set 8", "read 49152", "empty").
    const std::vector<std::string>& Traffic() const { return traffic_; }
    void OnTraffic(std::function<void(const std::string&)> listener) { listener_ = std::move(listener); }

private:
    void Note(const std::string& what);
    void OpenOrRaise();

    bool open_ = false;
    bool busy_ = false;
    bool refuse_ = false;
    std::map<unsigned, std::vector<uint8_t>> blocks_;
    std::map<unsigned, std::function<std::vector<uint8_t>()>> delayed_;
    std::map<std::string, unsigned> registered_;
    unsigned nextFormat_ = 0xC000;
    std::vector<std::string> traffic_;
    std::function<void(const std::string&)> listener_;
};

}  // namespace quillfen::standin
