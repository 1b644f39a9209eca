/*
 * Walks the items of a HID report descriptor once and derives the top-level usage and the largest
 * input report. Read decodes each item and hands it to Item, which updates the global state,
 * remembers a usage or lets Main act on both; Layout then turns the collected totals into the
 * result. The state only builds up, so every parse uses a fresh DescriptorReader.
 */
#include "platform/input/HidDescriptor.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace plat::detail {
namespace {

// Item types and tags of the short items the layout depends on.
constexpr unsigned kTypeMain = 0;
constexpr unsigned kTypeGlobal = 1;
constexpr unsigned kTypeLocal = 2;
constexpr unsigned kMainInput = 0x8;
constexpr unsigned kMainCollection = 0xA;
constexpr unsigned kGlobalUsagePage = 0x0;
constexpr unsigned kGlobalReportSize = 0x7;
constexpr unsigned kGlobalReportId = 0x8;
constexpr unsigned kGlobalReportCount = 0x9;
constexpr unsigned kGlobalPush = 0xA;
constexpr unsigned kGlobalPop = 0xB;
constexpr unsigned kLocalUsage = 0x0;
constexpr BYTE kLongItem = 0xFE;
// Pushes deeper than this are not kept (pops then restore the deepest kept state).
constexpr std::size_t kMaxPushDepth = 16;
// 16384 bytes * 8 = 131072 bits, the ceiling for each report's running total.
constexpr std::uint64_t kMaxReportBits = kMaxHidReportBytes * 8;

// The state that Push and Pop save and restore as a unit. It carries over from one main item to
// the next, unlike the usage.
struct Globals {
    std::uint32_t usagePage = 0;
    std::uint32_t reportSize = 0;
    std::uint32_t reportCount = 0;
    std::uint32_t reportId = 0;
};

class DescriptorReader {
public:
    HidReportLayout Read(std::span<const BYTE> bytes) {
        std::size_t at = 0;
        while (at < bytes.size()) {
            const BYTE prefix = bytes[at];
            if (prefix == kLongItem) {
                // A long item has a prefix, a size byte and a tag byte before its data, hence 3
                // plus the size. If the size byte is missing, the step goes past the end and stops
                // the loop.
                at += at + 1 < bytes.size() ? 3 + std::size_t{bytes[at + 1]} : bytes.size();
                continue;
            }
            // The low two bits give the data size, where 3 stands for four bytes.
            const std::size_t size = (prefix & 3) == 3 ? 4 : (prefix & 3);
            if (at + 1 + size > bytes.size()) {
                break;
            }
            std::uint32_t data = 0;
            for (std::size_t i = 0; i < size; ++i) {
                // Data is little-endian: the bytes 0x34 0x12 give 0x1234. An item without data
                // gives 0.
                data |= std::uint32_t{bytes[at + 1 + i]} << (8 * i);
            }
            Item((prefix >> 2) & 3, prefix >> 4, data, size);
            at += 1 + size;
        }
        return Layout();
    }

private:
    void Item(unsigned type, unsigned tag, std::uint32_t data, std::size_t size) {
        if (type == kTypeGlobal) {
            Global(tag, data);
        } else if (type == kTypeLocal && tag == kLocalUsage && !m_usage) {
            // Only the first usage since the last main item is kept. A four-byte usage has its
            // page in the upper half; a shorter one gets the current page, so page 1 with usage 6
            // gives 0x00010006.
            m_usage = size == 4 ? data : (m_globals.usagePage << 16) | data;
        } else if (type == kTypeMain) {
            Main(tag);
        }
    }

    void Global(unsigned tag, std::uint32_t data) {
        switch (tag) {
            case kGlobalUsagePage:
                m_globals.usagePage = data & 0xFFFF;
                break;
            case kGlobalReportSize:
                m_globals.reportSize = data;
                break;
            case kGlobalReportCount:
                m_globals.reportCount = data;
                break;
            case kGlobalReportId:
                m_globals.reportId = data;
                // Not part of Globals, so it stays set when a Pop brings back an earlier report
                // ID.
                m_numbered = true;
                break;
            case kGlobalPush:
                if (m_stack.size() < kMaxPushDepth) {
                    m_stack.push_back(m_globals);
                }
                break;
            case kGlobalPop:
                // A Pop without a matching Push leaves the globals as they are.
                if (!m_stack.empty()) {
                    m_globals = m_stack.back();
                    m_stack.pop_back();
                }
                break;
            default:
                break;
        }
    }

    void Main(unsigned tag) {
        if (tag == kMainCollection && !m_topLevel && m_usage) {
            m_topLevel = m_usage;
        } else if (tag == kMainInput) {
            // One report's fields may be spread over several input items, so sizes add up per
            // report ID, with unnumbered reports under 0. The product of two 32-bit values fits in
            // 64 bits, and capping both it and the sum keeps the total from wrapping.
            std::uint64_t& bits = m_inputBits[m_globals.reportId];
            const std::uint64_t added = std::uint64_t{m_globals.reportSize} * m_globals.reportCount;
            bits = std::min(kMaxReportBits, bits + std::min(kMaxReportBits, added));
        }
        // Every main item ends the reach of the usage before it, including those that are
        // otherwise ignored.
        m_usage.reset();
    }

    HidReportLayout Layout() const {
        HidReportLayout layout;
        if (m_topLevel) {
            layout.usagePage = static_cast<WORD>(*m_topLevel >> 16);
            layout.usage = static_cast<WORD>(*m_topLevel & 0xFFFF);
        }
        layout.numbered = m_numbered;
        std::uint64_t largestBits = 0;
        for (const auto& [id, bits] : m_inputBits) {
            largestBits = std::max(largestBits, bits);
        }
        if (largestBits > 0) {
            // Rounds up to whole bytes and adds the ID byte: 12 bits give 1 + 2 = 3. A total at
            // the ceiling would give 1 + 16384, so the result is capped once more.
            layout.inputReportBytes = std::min<std::size_t>(kMaxHidReportBytes, 1 + (largestBits + 7) / 8);
        }
        return layout;
    }

    Globals m_globals;
    std::vector<Globals> m_stack;
    std::optional<std::uint32_t> m_usage;
    std::optional<std::uint32_t> m_topLevel;
    bool m_numbered = false;
    std::map<std::uint32_t, std::uint64_t> m_inputBits;
};

}  // namespace

HidReportLayout ParseHidReportDescriptor(std::span<const BYTE> descriptor) {
    return DescriptorReader().Read(descriptor);
}

}  // namespace plat::detail
