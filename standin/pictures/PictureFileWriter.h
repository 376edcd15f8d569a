#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

namespace quillfen::standin {

// Writes a picture file whole or not at all, as every user file is written
// (ReplaceFile), with the failure as a text for the image library's callers.
class PictureFileWriter {
public:
    // False with a text naming the path when the file cannot be written.
    static bool Write(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);
    static bool Write(const std::string& path, const uint8_t* data, size_t size, std::string& error);
    // The parts one after the other, each written from where it lies.
    static bool Write(const std::string& path, std::initializer_list<std::span<const uint8_t>> parts,
                      std::string& error);
};

}  // namespace quillfen::standin
