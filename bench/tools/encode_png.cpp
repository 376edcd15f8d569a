// One PNG encode of a picture, as the export encodes it (PngEncoder): the
// picture is read from a PNG file (with libpng), then encoded once; prints
// the encode's CPU seconds. The floor of an export's cost beside typing and
// starting the program.
//   quillfen_encode_png PICTURE.png
#include <png.h>
#include <time.h>

#include <cstdio>
#include <string>
#include <vector>

#include "standin/pictures/PngEncoder.h"

namespace {

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PICTURE.png\n", argv[0]);
        return 2;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, argv[1])) {
        std::fprintf(stderr, "%s: %s\n", argv[1], image.message);
        return 1;
    }
    image.format = PNG_FORMAT_BGR;  // the rows as the export keeps them
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], image.message);
        return 1;
    }
    const int width = static_cast<int>(image.width), height = static_cast<int>(image.height);
    const size_t stride = PNG_IMAGE_ROW_STRIDE(image);
    std::vector<uint8_t> out;
    std::string error;
    const double start = CpuSeconds();
    const bool encoded = quillfen::standin::PngEncoder::Encode(
        width, height, 3780, [&](int y) { return pixels.data() + stride * static_cast<size_t>(y); }, out, error);
    const double seconds = CpuSeconds() - start;
    if (!encoded) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::printf("%.6f\n", seconds);
    return 0;
}
