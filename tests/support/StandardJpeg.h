#pragma once

// libjpeg's header needs FILE and size_t declared before it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
// clang-format off
#include <jpeglib.h>
// clang-format on

#include <csetjmp>
#include <string>
#include <vector>

namespace quillfen::testing {

// One standard decode, its state kept out of the frame that sets the jump.
struct StandardJpegDecode {
    jpeg_error_mgr errors;  // first: libjpeg hands it back as the whole
    std::jmp_buf out;
    jpeg_decompress_struct info;
    std::vector<JSAMPLE> row;
    std::vector<uint32_t> pixels;
    bool failed = false;
};

inline void DecodeStandardJpeg(StandardJpegDecode& d, std::FILE* file) {
    if (setjmp(d.out) != 0) {
        d.failed = true;
        return;
    }
    jpeg_stdio_src(&d.info, file);
    jpeg_read_header(&d.info, TRUE);
    jpeg_start_decompress(&d.info);
    const auto n = static_cast<size_t>(d.info.output_components);
    d.row.resize(d.info.output_width * n);
    while (d.info.output_scanline < d.info.output_height) {
        JSAMPROW rows[] = {d.row.data()};
        jpeg_read_scanlines(&d.info, rows, 1);
        for (size_t x = 0; x < d.info.output_width; ++x) {
            const JSAMPLE* p = &d.row[x * n];
            uint32_t rgb[3];
            for (size_t c = 0; c < 3; ++c)
                rgb[c] = n == 1 ? p[0] : n == 3 ? p[c] : static_cast<uint32_t>((p[c] * p[3] + 127) / 255);
            d.pixels.push_back(0xFF000000u | rgb[0] << 16 | rgb[1] << 8 | rgb[2]);
        }
    }
    jpeg_finish_decompress(&d.info);
}

// A JPEG file's pixels as libjpeg decodes them with its standard settings
// (the accurate DCT, smooth chroma upsampling), as djpeg shows them: CMYK
// in colour as djpeg writes it, each of C, M and Y by K, rounded. Opaque
// ARGB rows from the top; none when libjpeg fails on the file. Only for
// test programs that link libjpeg.
inline std::vector<uint32_t> StandardJpegPixels(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return {};
    StandardJpegDecode d;
    d.info.err = jpeg_std_error(&d.errors);
    d.errors.error_exit = [](j_common_ptr info) { std::longjmp(reinterpret_cast<StandardJpegDecode*>(info->err)->out, 1); };
    d.errors.emit_message = [](j_common_ptr, int) {};
    jpeg_create_decompress(&d.info);
    DecodeStandardJpeg(d, file);
    jpeg_destroy_decompress(&d.info);
    std::fclose(file);
    return d.failed ? std::vector<uint32_t>{} : d.pixels;
}

}  // namespace quillfen::testing
