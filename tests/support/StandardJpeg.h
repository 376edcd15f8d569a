#pragma once

// libjpeg's header needs FILE and size_t declared before it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
// clang-format off
#include <jpeglib.h>
// clang-format on

#include <csetjmp>
#include <cstdlib>
#include <functional>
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

// A picture as libjpeg writes it, in memory: `components` samples a pixel
// in `space`, each given by `sample(x, y, c)`; `set` changes the settings
// after libjpeg's defaults (quality, colour space, sampling, scans).
inline std::string EncodedJpeg(int width, int height, int components, J_COLOR_SPACE space,
                               const std::function<void(jpeg_compress_struct&)>& set,
                               const std::function<uint8_t(int x, int y, int c)>& sample) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = components;
    info.in_color_space = space;
    jpeg_set_defaults(&info);
    set(info);
    jpeg_start_compress(&info, TRUE);
    const auto n = static_cast<size_t>(components);
    std::vector<JSAMPLE> row(static_cast<size_t>(width) * n);
    while (info.next_scanline < info.image_height) {
        const int y = static_cast<int>(info.next_scanline);
        for (int x = 0; x < width; ++x)
            for (size_t c = 0; c < n; ++c) row[static_cast<size_t>(x) * n + c] = sample(x, y, static_cast<int>(c));
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    std::string bytes(reinterpret_cast<const char*>(out), size);
    std::free(out);
    jpeg_destroy_compress(&info);
    return bytes;
}

}  // namespace quillfen::testing
