/*
 * Translates between protocol words, numeric codes and image indexes by searching small constant
 * tables from the front. CodeOf and TextOf hold the search for the word tables; the public
 * functions choose the table and, for writing, the text that stands in for an unknown code.
 */
#include "contacts/vocabulary/PresenceCodes.h"

#include <array>

#include "foundation/vocabulary/AsciiText.h"

namespace {

struct CodeText {
    std::int32_t code;
    std::string_view text;
};

// Codes 6 and 7 have no word here, so they are written with the fallback "online", which reads
// back as 2, not as the code it came from.
constexpr std::array kStatusTexts{CodeText{0, "offline"}, CodeText{1, "standby"}, CodeText{2, "online"},
                                  CodeText{3, "busy"},    CodeText{4, "away"},    CodeText{5, "headphones"}};
constexpr std::array kDeviceTexts{CodeText{1, "desktop"}, CodeText{2, "mobile"}};
constexpr std::array kPlatformTexts{CodeText{1, "windows"}, CodeText{2, "blackberry"}, CodeText{3, "android"},
                                    CodeText{4, "ios"}, CodeText{5, "wp"}};

struct CodeImage {
    std::int32_t code;
    std::int32_t image;
};

// Image numbers do not follow the codes: online is code 2 with image 0, while offline is code 0
// with image 1. Code 6 shares the offline image.
constexpr std::array kStatusImages{CodeImage{0, 1}, CodeImage{1, 16}, CodeImage{2, 0}, CodeImage{3, 2},
                                   CodeImage{4, 3}, CodeImage{5, 4},  CodeImage{6, 1}, CodeImage{7, 17}};
constexpr std::int32_t kOfflineImage = 1;
constexpr std::int32_t kGroupImage = 6;

template <std::size_t N>
std::int32_t CodeOf(const std::array<CodeText, N>& table, std::string_view text) {
    for (const auto& entry : table) {
        if (foundation::EqualsAsciiNoCase(entry.text, text)) {
            return entry.code;
        }
    }
    // Among the statuses 0 is also "offline", so a caller cannot tell an unknown word from that
    // one; the device and platform tables have no entry with 0.
    return 0;
}

template <std::size_t N>
std::string TextOf(const std::array<CodeText, N>& table, std::int32_t code, std::string_view otherwise) {
    for (const auto& entry : table) {
        if (entry.code == code) {
            return std::string(entry.text);
        }
    }
    return std::string(otherwise);
}

}  // namespace

std::int32_t StatusCodeFromText(std::string_view text) {
    return CodeOf(kStatusTexts, text);
}

std::string StatusCodeToText(std::int32_t code) {
    // Applies to every code outside the table, negative ones included.
    return TextOf(kStatusTexts, code, "online");
}

std::int32_t DeviceCodeFromText(std::string_view text) {
    return CodeOf(kDeviceTexts, text);
}

std::string DeviceCodeToText(std::int32_t code) {
    return TextOf(kDeviceTexts, code, "");
}

std::int32_t PlatformCodeFromText(std::string_view text) {
    return CodeOf(kPlatformTexts, text);
}

std::int32_t StatusToImageCode(std::int32_t code) {
    for (const auto& entry : kStatusImages) {
        if (entry.code == code) {
            return entry.image;
        }
    }
    return kOfflineImage;
}

std::int32_t GetDefaultImageIndex() {
    return kGroupImage;
}
