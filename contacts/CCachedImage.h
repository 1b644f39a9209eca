#pragma once

#include <cstdint>
#include <span>

#include "platform/gdi/CBitmapImage.h"

// One picture of the picture cache, decoded once: valid when its bytes decoded into a bitmap. Never changed after
// it was made, so that rows may draw it from any thread.
class CCachedImage {
public:
    CCachedImage(std::span<const std::uint8_t> bytes, std::uint32_t stamp);
    CCachedImage(const CCachedImage&) = delete;
    CCachedImage& operator=(const CCachedImage&) = delete;

    const CBitmapImage& GetImage() const { return m_image; }
    bool IsValid() const { return m_valid; }
    // Seconds since 1970 of the download; 0 for a picture that was put in this run.
    std::uint32_t GetStamp() const { return m_stamp; }

private:
    CBitmapImage m_image;
    bool m_valid;
    std::uint32_t m_stamp;
};
