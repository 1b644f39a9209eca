// Draws the program's own images with cairo: the PNG resources of the window chrome (each in its normal and its
// high-DPI size) and the program icon. Plain shapes in neutral colours; strips hold their frames side by side (or
// stacked, for the push-to-talk button), each frame a little different so that a wrong frame shows.
// Run by scripts/make-artwork, which writes the results into resources/.

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

enum class Shape { Dot, Tile, Button, Band };

struct Image {
    int id;
    int frameWidth;
    int frameHeight;
    int frames;
    bool vertical;
    Shape shape;
};

// The normal and high-DPI images of the branding getters, sized as the windows that show them cut them.
const Image kImages[] = {
    {342, 12, 12, 10, false, Shape::Dot},  {204, 16, 16, 10, false, Shape::Dot},  {206, 32, 32, 10, false, Shape::Dot},
    {372, 64, 64, 10, false, Shape::Dot},  {304, 20, 16, 1, false, Shape::Tile},  {384, 40, 32, 1, false, Shape::Tile},
    {334, 16, 16, 2, false, Shape::Dot},   {335, 32, 32, 2, false, Shape::Dot},   {363, 16, 16, 1, false, Shape::Dot},
    {383, 32, 32, 1, false, Shape::Dot},   {1235, 16, 16, 4, false, Shape::Dot},  {332, 32, 32, 4, false, Shape::Dot},
    {1234, 16, 16, 1, false, Shape::Tile}, {1233, 32, 32, 1, false, Shape::Tile}, {401, 10, 10, 1, false, Shape::Dot},
    {460, 20, 20, 1, false, Shape::Dot},   {405, 10, 10, 1, false, Shape::Dot},   {406, 20, 20, 1, false, Shape::Dot},
    {407, 40, 40, 1, false, Shape::Dot},   {222, 16, 16, 1, false, Shape::Tile},  {382, 32, 32, 1, false, Shape::Tile},
    {224, 16, 16, 8, false, Shape::Dot},   {387, 32, 32, 8, false, Shape::Dot},   {226, 16, 16, 8, false, Shape::Dot},
    {389, 32, 32, 8, false, Shape::Dot},   {320, 16, 16, 8, false, Shape::Dot},   {380, 32, 32, 8, false, Shape::Dot},
    {302, 16, 16, 1, false, Shape::Dot},   {378, 32, 32, 1, false, Shape::Dot},   {402, 16, 16, 2, false, Shape::Tile},
    {403, 32, 32, 2, false, Shape::Tile},  {251, 32, 32, 8, false, Shape::Dot},   {391, 64, 64, 8, false, Shape::Dot},
    {234, 48, 48, 3, true, Shape::Button}, {370, 96, 96, 3, true, Shape::Button}, {237, 48, 48, 3, true, Shape::Button},
    {371, 96, 96, 3, true, Shape::Button}, {267, 219, 44, 1, false, Shape::Band}, {258, 500, 58, 1, false, Shape::Band},
};

constexpr int kIconSizes[] = {16, 32, 48};
constexpr int kIconId = 114;

void RoundedRectangle(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// Frame `index` of `count`: a slate grey that turns from blue towards green along the strip.
void SetFrameColour(cairo_t* cr, int index, int count) {
    const double t = count > 1 ? static_cast<double>(index) / (count - 1) : 0.0;
    cairo_set_source_rgb(cr, 0.35, 0.45 + 0.2 * t, 0.6 - 0.2 * t);
}

void DrawFrame(cairo_t* cr, const Image& image, int index) {
    const double w = image.frameWidth;
    const double h = image.frameHeight;
    const double m = std::max(1.0, std::min(w, h) / 16.0);
    SetFrameColour(cr, index, image.frames);
    switch (image.shape) {
        case Shape::Dot:
            cairo_arc(cr, w / 2, h / 2, std::min(w, h) / 2 - m, 0, 2 * M_PI);
            break;
        case Shape::Tile:
        case Shape::Button:
            RoundedRectangle(cr, m, m, w - 2 * m, h - 2 * m, std::min(w, h) / 5);
            break;
        case Shape::Band:
            RoundedRectangle(cr, 0, 0, w, h, h / 6);
            break;
    }
    cairo_fill(cr);
    // A light mark in the middle tells the frames of a button strip apart (normal, hover, pressed).
    cairo_set_source_rgba(cr, 1, 1, 1, 0.35 + 0.2 * (index % 3));
    cairo_arc(cr, w / 2, h / 2, std::min(w, h) / 6, 0, 2 * M_PI);
    cairo_fill(cr);
}

cairo_surface_t* Draw(const Image& image) {
    const int width = image.vertical ? image.frameWidth : image.frameWidth * image.frames;
    const int height = image.vertical ? image.frameHeight * image.frames : image.frameHeight;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    for (int i = 0; i < image.frames; ++i) {
        cairo_save(cr);
        cairo_translate(cr, image.vertical ? 0 : i * image.frameWidth, image.vertical ? i * image.frameHeight : 0);
        DrawFrame(cr, image, i);
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return surface;
}

void Put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(value & 0xFF);
    out.push_back(value >> 8 & 0xFF);
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// One icon image: a 40-byte bitmap header (height counting colour and mask rows), 32-bit B, G, R, A rows with
// straight alpha from the bottom up, then an all-clear mask (the alpha does the masking).
std::vector<std::uint8_t> IconImage(int size) {
    const Image art{kIconId, size, size, 1, false, Shape::Tile};
    cairo_surface_t* surface = Draw(art);
    const int maskStride = (size + 31) / 32 * 4;
    std::vector<std::uint8_t> out;
    for (std::uint32_t value : {40u, static_cast<std::uint32_t>(size), static_cast<std::uint32_t>(size * 2)}) {
        Put32(out, value);
    }
    Put16(out, 1);
    Put16(out, 32);
    for (std::uint32_t value : {0u, static_cast<std::uint32_t>(size * size * 4 + maskStride * size), 0u, 0u, 0u, 0u}) {
        Put32(out, value);
    }
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = size - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        for (int x = 0; x < size; ++x) {
            const std::uint32_t pixel = row[x];
            const std::uint32_t alpha = pixel >> 24;
            for (int shift : {0, 8, 16}) {
                const std::uint32_t colour = pixel >> shift & 0xFF;
                out.push_back(static_cast<std::uint8_t>(alpha ? std::min(255u, colour * 255 / alpha) : 0));
            }
            out.push_back(static_cast<std::uint8_t>(alpha));
        }
    }
    out.insert(out.end(), static_cast<std::size_t>(maskStride * size), 0);
    cairo_surface_destroy(surface);
    return out;
}

bool WriteIcon(const std::string& path) {
    std::vector<std::vector<std::uint8_t>> images;
    for (int size : kIconSizes) {
        images.push_back(IconImage(size));
    }
    std::vector<std::uint8_t> out;
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, static_cast<std::uint32_t>(images.size()));
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        out.push_back(static_cast<std::uint8_t>(kIconSizes[i]));
        out.push_back(static_cast<std::uint8_t>(kIconSizes[i]));
        out.push_back(0);
        out.push_back(0);
        Put16(out, 1);
        Put16(out, 32);
        Put32(out, static_cast<std::uint32_t>(images[i].size()));
        Put32(out, offset);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    for (const auto& image : images) {
        out.insert(out.end(), image.begin(), image.end());
    }
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <resources folder>\n", argv[0]);
        return 2;
    }
    const std::string root = argv[1];
    for (const Image& image : kImages) {
        cairo_surface_t* surface = Draw(image);
        const std::string path = root + "/PNG/" + std::to_string(image.id) + ".png";
        const bool written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(surface);
        if (!written) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    if (!WriteIcon(root + "/ICON/" + std::to_string(kIconId) + ".ico")) {
        std::fprintf(stderr, "cannot write the icon\n");
        return 1;
    }
    return 0;
}
