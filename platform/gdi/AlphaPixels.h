#pragma once

#include <cstdint>
#include <vector>

namespace plat {

// Conversions of 0xAARRGGBB pixels between straight alpha (as pictures and icons hold it) and premultiplied
// alpha (as drawing and AlphaBlend take it): each colour × alpha / 255, and back.
void Premultiply(std::vector<std::uint32_t>& pixels);
void Unpremultiply(std::vector<std::uint32_t>& pixels);
// Lays straight-alpha pixels onto an opaque background of 0x00RRGGBB: channel = (colour × alpha + background ×
// (255 − alpha)) / 255, alpha then 255.
void FlattenOnto(std::uint32_t* pixels, std::size_t count, std::uint32_t background);

}  // namespace plat
