/*
 * Reads an icon file's directory into copies of its images and a sorted lookup, and makes icons
 * from them on request. GetIcon goes from the chosen lookup entry through its imageIndex to the
 * bytes, because sorting reorders the lookup but not the images.
 */
#include "ui/kit/drawing/CIconFile.h"

#include <algorithm>

#include "foundation/IconResource.h"

namespace {

constexpr std::size_t kHeaderSize = 6;
constexpr std::size_t kEntrySize = 16;

std::uint32_t Read16(const std::uint8_t* p) {
    return p[0] | p[1] << 8;
}

std::uint32_t Read32(const std::uint8_t* p) {
    return Read16(p) | Read16(p + 2) << 16;
}

}  // namespace

void CIconFile::Clear() {
    m_images.clear();
    m_lookup.clear();
}

bool CIconFile::LoadFromMemory(std::span<const std::uint8_t> bytes, std::size_t maxEntries, std::size_t maxImageBytes) {
    Clear();
    if (bytes.size() <= kHeaderSize) {
        return false;
    }
    const std::size_t count = Read16(bytes.data() + 4);
    // Two images end the directory at 6 + 2 * 16 = 38, the lowest offset at which image bytes may
    // start.
    const std::uint64_t directoryEnd = kHeaderSize + std::uint64_t{count} * kEntrySize;
    if (count == 0 || directoryEnd >= bytes.size()) {
        return false;
    }
    std::size_t budget = maxImageBytes;
    for (std::size_t i = 0; i < std::min(count, maxEntries); ++i) {
        const std::uint8_t* entry = bytes.data() + kHeaderSize + i * kEntrySize;
        // Size and offset are widened to 64 bits so that their sum cannot wrap round and pass the
        // check below.
        const std::uint64_t size = Read32(entry + 8);
        const std::uint64_t offset = Read32(entry + 12);
        if (size == 0 || offset < directoryEnd || offset + size > bytes.size()) {
            Clear();
            return false;
        }
        if (size > budget) {
            // The images taken so far are kept. Stopping here, not skipping to a smaller image,
            // keeps the directory index i equal to the position in m_images.
            break;
        }
        budget -= size;
        // A size byte of 0 stands for 256 pixels.
        m_lookup.push_back({entry[0] ? entry[0] : 256, entry[1] ? entry[1] : 256,
                            static_cast<std::int32_t>(Read16(entry + 6)), static_cast<std::uint32_t>(i)});
        const auto image = bytes.subspan(offset, size);
        m_images.emplace_back(image.begin(), image.end());
    }
    // The stable sort leaves entries that compare equal in file order.
    std::stable_sort(m_lookup.begin(), m_lookup.end(),
                     [](const IconEntry& a, const IconEntry& b) { return a.IsLess(b); });
    return true;
}

plat::HICON CIconFile::GetIcon(int width, int height) const {
    if (width <= 0 || height <= 0) {
        width = height = 16;
    }
    const int chosen = foundation::ChooseIconEntry(m_lookup, width, height);
    if (chosen < 0) {
        return nullptr;
    }
    const auto& bytes = m_images[m_lookup[std::size_t(chosen)].imageIndex];
    IconImage image;
    image.data = bytes.data();
    image.dataSize = static_cast<std::uint32_t>(bytes.size());
    if (!PrepareIconImage(&image)) {
        return nullptr;
    }
    const auto pixels = foundation::IconImagePixels(image);
    return pixels ? plat::CreateIconFromPixels(*pixels) : nullptr;
}
