#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

namespace render {

// RGBA, 8 bits a channel, rows from the top.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    struct Pixel {
        std::uint8_t r, g, b, a;
    };
    Pixel at(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }
};

// Writes a PNG; throws std::runtime_error naming the file when it cannot.
void save_png(const Image& image, const std::filesystem::path& file);
// Reads a PNG (tests compare screenshots); throws std::runtime_error naming the file.
Image load_png(const std::filesystem::path& file);

}  // namespace render
