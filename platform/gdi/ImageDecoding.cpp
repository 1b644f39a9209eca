/*
 * Chooses the PNG or JPEG decoder by a picture's leading bytes and hands it the whole buffer; data
 * that matches neither signature ends in a diagnostic line and null.
 */
#include "platform/gdi/ImageDecoding.h"

#include <cstdint>
#include <cstring>

#include "platform/gdi/JpegDecoder.h"
#include "platform/gdi/PngDecoder.h"
#include "platform/kernel/Diagnostics.h"

namespace {

constexpr std::uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t kJpegStart[] = {0xFF, 0xD8};

bool StartsWith(const void* bytes, std::size_t count, const std::uint8_t* prefix, std::size_t length) {
    // The length is compared first, so that memcmp does not read past a buffer shorter than the
    // signature.
    return count >= length && std::memcmp(bytes, prefix, length) == 0;
}

}  // namespace

plat::HBITMAP LoadImageFromMemory(const void* bytes, std::size_t count) {
    if (bytes == nullptr) {
        return nullptr;
    }
    if (StartsWith(bytes, count, kPngSignature, sizeof kPngSignature)) {
        return plat::DecodePng(bytes, count);
    }
    if (StartsWith(bytes, count, kJpegStart, sizeof kJpegStart)) {
        return plat::DecodeJpeg(bytes, count);
    }
    plat::ReportDiagnostic("Picture refused: neither PNG nor JPEG");
    return nullptr;
}
