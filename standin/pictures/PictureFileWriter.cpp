/*
 * Every overload ends in the span-list form, which hands the parts to ReplaceFile. A VbError
 * becomes false plus a message naming the path, and success clears error. Only VbError is caught;
 * any other exception propagates to the caller.
 */
#include "standin/pictures/PictureFileWriter.h"

#include "runtime/VbError.h"
#include "standin/FileSystem.h"

namespace quillfen::standin {

bool PictureFileWriter::Write(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
    return Write(path, bytes.data(), bytes.size(), error);
}

bool PictureFileWriter::Write(const std::string& path, const uint8_t* data, size_t size, std::string& error) {
    return Write(path, {std::span<const uint8_t>(data, size)}, error);
}

bool PictureFileWriter::Write(const std::string& path, std::initializer_list<std::span<const uint8_t>> parts,
                              std::string& error) {
    try {
        ReplaceFile(path, parts);
    } catch (const VbError& e) {
        error = "The image could not be written to " + path + ": " + e.Description();
        return false;
    }
    error.clear();
    return true;
}

}  // namespace quillfen::standin
