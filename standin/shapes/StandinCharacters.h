#pragma once

#include <memory>

#include "platform/excel/Characters.h"

namespace quillfen::standin {

class StandinShape;

// A run of a text frame's characters, counted in characters (code points).
class StandinCharacters : public excel::Characters {
public:
    StandinCharacters(std::shared_ptr<StandinShape> shape, long start, long length)
        : shape_(std::move(shape)), start_(start), length_(length) {}

    std::string Text() override;
    void SetText(const std::string& text) override;
    long Count() override;
    void Insert(const std::string& text) override;
    void Delete() override;
    excel::Font& Font() override;

private:
    // The run's first index and length within the current text.
    std::pair<size_t, size_t> Run() const;
    void Replace(const std::string& text, const char* member);

    std::shared_ptr<StandinShape> shape_;
    long start_;
    long length_;
};

}  // namespace quillfen::standin
