/*
 * Folds case by looking a code point up in a table of ranges, and builds text comparison and sort
 * keys on that one mapping. CompareNoCase and MakeSortKey both fold character by character through
 * FoldCase, so a change to the mapping moves both orders together, and keys kept from before it
 * would no longer fit new ones. The byte versions use only the ASCII step and leave bytes from
 * 0x80 up as they are.
 */
#include "foundation/vocabulary/CaseFold.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

struct FoldRange {
    std::uint32_t first;
    std::uint32_t last;
    std::int32_t offset;
    std::uint32_t stride;  // 2: only every other code point of the range folds (upper and lower case alternate)
};

// Must be in ascending order of first and free of overlaps, because FoldCase searches it by halves
// and then examines one range only.
constexpr FoldRange kFoldRanges[] = {
#include "foundation/vocabulary/CaseFoldTable.inc"
};

template <class Char>
Char FoldAscii(Char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<Char>(c - 'A' + 'a') : c;
}

// -1, 0 or 1 as the first length is shorter, equal or longer.
int CompareLengths(std::size_t a, std::size_t b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

}  // namespace

wchar_t foundation::FoldCase(wchar_t c) {
    const auto code = static_cast<std::uint32_t>(c);
    if (code < 0x80) {
        return FoldAscii(c);
    }
    // Finds the first range that starts after the code point; the one before it is the only range
    // that can contain it.
    const auto* range = std::upper_bound(std::begin(kFoldRanges), std::end(kFoldRanges), code,
                                         [](std::uint32_t value, const FoldRange& r) { return value < r.first; });
    if (range == std::begin(kFoldRanges)) {
        return c;
    }
    --range;
    // In a range of stride 2 starting at 0x100, 0x102 would fold but 0x101 would come back
    // unchanged.
    if (code > range->last || (code - range->first) % range->stride != 0) {
        return c;
    }
    return static_cast<wchar_t>(static_cast<std::int64_t>(code) + range->offset);
}

std::wstring foundation::FoldCase(std::wstring_view text) {
    std::wstring folded(text);
    std::ranges::transform(folded, folded.begin(), [](wchar_t c) { return foundation::FoldCase(c); });
    return folded;
}

int CompareNoCase(std::wstring_view a, std::wstring_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const auto x = static_cast<std::uint32_t>(foundation::FoldCase(a[i]));
        const auto y = static_cast<std::uint32_t>(foundation::FoldCase(b[i]));
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return CompareLengths(a.size(), b.size());
}

bool IsEqualNoCase(std::wstring_view a, std::wstring_view b) {
    return CompareNoCase(a, b) == 0;
}

int CompareNoCaseA(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        // Through unsigned char, bytes from 0x80 up sort after ASCII even where char is signed.
        const int x = static_cast<unsigned char>(FoldAscii(a[i]));
        const int y = static_cast<unsigned char>(FoldAscii(b[i]));
        if (x != y) {
            return x - y;
        }
    }
    return CompareLengths(a.size(), b.size());
}

bool IsEqualNoCaseA(std::string_view a, std::string_view b) {
    return CompareNoCaseA(a, b) == 0;
}

std::string MakeSortKey(std::wstring_view text) {
    std::string key;
    if (text.empty()) {
        return key;
    }
    // The last four bytes, left zero, are the key of the terminating null.
    key.resize((text.size() + 1) * 4);
    char* out = key.data();
    for (const wchar_t c : text) {
        // Highest byte first, so that comparing bytes compares code points: "A" folds to 0x61 and
        // gives 00 00 00 61, then the four zero bytes.
        const auto code = static_cast<std::uint32_t>(foundation::FoldCase(c));
        *out++ = static_cast<char>(code >> 24);
        *out++ = static_cast<char>((code >> 16) & 0xFF);
        *out++ = static_cast<char>((code >> 8) & 0xFF);
        *out++ = static_cast<char>(code & 0xFF);
    }
    return key;
}
