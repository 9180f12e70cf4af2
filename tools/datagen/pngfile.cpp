/*
 * Saves a picture as PNG through libpng. savepng owns the file, the pixel buffer and the libpng
 * structs, while writerows makes the calls that can jump out on an error.
 */
#include "pngfile.h"

#include <png.h>

#include <cstdio>
#include <vector>

// libpng reports a write error by jumping back to the setjmp, so nothing here changes
// after it.
static bool writerows(png_structp png, png_infop info, FILE* f, int w, int h, png_bytep* rows) {
    // setjmp gives 0 at first and non-zero after a libpng error. No object with a destructor may
    // live in this function, as the jump would skip it.
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_init_io(png, f);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

bool savepng(const CImage& img, int w, int h, const std::string& path) {
    std::vector<png_byte> pixels = resampledrgba(img, w, h);
    // These point into pixels, which must stay unresized until writing ends.
    std::vector<png_bytep> rows(h);
    for (int y = 0; y < h; y++)
        rows[y] = &pixels[(size_t)y * w * 4];

    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && info && writerows(png, info, f, w, h, rows.data());
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    if (fclose(f) != 0) ok = false;
    return ok;
}
