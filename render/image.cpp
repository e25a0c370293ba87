/*
 * Writes and reads PNG files through stb, with four bytes per pixel and no gaps between rows in
 * both directions.
 */
#include "render/image.hpp"

#include <stdexcept>

// Third-party single-file libraries: their own warnings are not ours to fix.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace render {

void save_png(const Image& image, const std::filesystem::path& file) {
    // stb is given no buffer length, so the size must match exactly: a 2 x 3 picture needs 24
    // bytes.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4)
        throw std::runtime_error("no picture to write to " + file.string());
    if (!stbi_write_png(file.string().c_str(), image.width, image.height, 4, image.rgba.data(),
                        image.width * 4))
        throw std::runtime_error("cannot write the screenshot " + file.string());
}

Image load_png(const std::filesystem::path& file) {
    int w = 0, h = 0, channels = 0;
    // Asking for 4 makes stb convert to RGBA, so the copy below can count on w * h * 4 bytes
    // whatever `channels` reports.
    unsigned char* data = stbi_load(file.string().c_str(), &w, &h, &channels, 4);
    if (!data) throw std::runtime_error("cannot read the picture " + file.string());
    Image image{w, h, std::vector<std::uint8_t>(data, data + static_cast<std::size_t>(w) * h * 4)};
    // The vector holds its own copy by now, so stb's buffer can go.
    stbi_image_free(data);
    return image;
}

}  // namespace render
