// What the stand-in host makes of each picture file, one line a file, for a
// sweep before and after a change to standin/decoding: two runs over the same
// files, compared line by line, show every picture whose outcome, message or
// pixels moved. Only the decoding's public entry points are used, so the same
// source builds on either side of a restructuring.
//   quillfen_picture_sweep FILE... | @LIST...  > sweep.tsv
// (LIST: a file of paths, one a line.) Each line, tab-separated:
//   path  type  width  height  cut  outcome
// the header as ImageHeader::Read gives it, then the outcome of inserting the
// file as StandinShapes::AddPicture does (the decode apart, in its child):
//   pixels WxH HASH   the premultiplied ARGB words' 64-bit FNV-1a
//   no-picture        the decode gave none (the host's "Unable to get ...")
//   too-large         refused by its header's size before decoding
//   error N MESSAGE   a VbError raised, with its number and description
// scripts/picture-corpus.sh makes a corpus of every format and kind to sweep.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "runtime/VbError.h"
#include "standin/decoding/ImageHeader.h"
#include "standin/decoding/PictureDecoder.h"
#include "standin/decoding/PictureFile.h"

namespace {

using namespace quillfen;
using namespace quillfen::standin;

const char* TypeName(PictureType type) {
    switch (type) {
        case PictureType::kNone: return "none";
        case PictureType::kPng: return "png";
        case PictureType::kJpeg: return "jpeg";
        case PictureType::kGif: return "gif";
        case PictureType::kBmp: return "bmp";
        case PictureType::kTiff: return "tiff";
        case PictureType::kIco: return "ico";
        case PictureType::kWebp: return "webp";
    }
    return "?";
}

// A message kept to its one field: tabs and line ends become spaces.
std::string OneField(std::string text) {
    for (char& c : text)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return text;
}

uint64_t Fnv1a(const ImagePixels& image) {
    uint64_t hash = 14695981039346656037ull;
    for (const uint32_t word : image.argb) {
        for (int shift = 0; shift < 32; shift += 8) {
            hash ^= (word >> shift) & 0xFF;
            hash *= 1099511628211ull;
        }
    }
    return hash;
}

// The header's fields and the insert's outcome, as StandinShapes::AddPicture
// goes: a file that is no regular file is not opened; the header is read
// once, and the decode goes by it.
std::string Sweep(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return "-\t-\t-\t-\terror 1004 The specified file wasn't found.";
    const OpenPicture open(path);
    if (!open.Opened()) return "-\t-\t-\t-\terror 1004 " + OneField(std::strerror(open.Error()));
    const PictureFile file = open.File();
    const PictureHeader header = ImageHeader::Read(file);
    std::string line = std::string(TypeName(header.type)) + "\t" + std::to_string(header.width) + "\t" +
                       std::to_string(header.height) + "\t" + (header.cut ? "cut" : "whole") + "\t";
    if (header.Sized() && PictureDecoder::TooLarge(header.width, header.height)) return line + "too-large";
    try {
        const auto image = PictureDecoder::ReadPixels(file, header);
        if (!image) return line + "no-picture";
        char hash[17];
        std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(Fnv1a(*image)));
        return line + "pixels " + std::to_string(image->width) + "x" + std::to_string(image->height) + " " + hash;
    } catch (const VbError& e) {
        return line + "error " + std::to_string(e.Number()) + " " + OneField(e.Description());
    } catch (const std::exception& e) {
        // Nothing but a VbError should leave the decoder: shown as what it is.
        return line + "exception " + OneField(e.what());
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE... | @LIST...\n", argv[0]);
        return 2;
    }
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.size() > 1 && arg[0] == '@') {
            std::ifstream list(arg.substr(1));
            if (!list) {
                std::fprintf(stderr, "%s: cannot read %s\n", argv[0], arg.c_str() + 1);
                return 2;
            }
            for (std::string p; std::getline(list, p);)
                if (!p.empty()) paths.push_back(p);
        } else {
            paths.push_back(arg);
        }
    }
    for (const auto& path : paths) std::cout << OneField(path) << '\t' << Sweep(path) << '\n' << std::flush;
    return 0;
}
