/*
 * Decodes picture bytes into m_image while initialising m_valid, so m_image must stay declared
 * first.
 */
#include "contacts/CCachedImage.h"

#include "platform/gdi/ImageDecoding.h"

CCachedImage::CCachedImage(std::span<const std::uint8_t> bytes, std::uint32_t stamp)
    : m_valid(m_image.SetBitmap(LoadImageFromMemory(bytes.data(), bytes.size()))), m_stamp(stamp) {}
