/*
 * Checks the text forms of GUIDs and the make-up of generated ids. The formatting tests use one
 * fixed GUID for exact texts and a null GUID, for which a new one is created. The id tests run
 * under a virtual clock, so that the time and tick parts of an id can be compared with the clock's
 * own readings.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Guid.h"
#include "platform/kernel/Time.h"
#include "platform/kernel/VirtualClock.h"

namespace {

// The digits run up from 0 to F and down again, so a swapped field or byte shows in the text.
const plat::GUID kGuid{0x01234567, 0x89AB, 0xCDEF, {0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10}};

// An empty text passes too, so callers check the length as well.
bool IsLowerHex(const std::string& text) {
    return text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

TEST(FormatGuid, WritesTheDashedAndThePlainForm) {
    char buffer[64];
    ASSERT_TRUE(FormatGuid(&kGuid, buffer, sizeof buffer, true));
    EXPECT_STREQ(buffer, "01234567-89AB-CDEF-FEDC-BA9876543210");
    ASSERT_TRUE(FormatGuid(&kGuid, buffer, sizeof buffer, false));
    EXPECT_STREQ(buffer, "0123456789abcdeffedcba9876543210");
}

TEST(FormatGuid, ANewGuidHasDashesAtTheirPlaces) {
    const std::string text = GuidToStringA(nullptr, true);
    ASSERT_EQ(text.size(), 36u);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        EXPECT_EQ(text[i] == '-', dash) << i;
    }
    const std::string plain = GuidToStringA(nullptr, false);
    EXPECT_EQ(plain.size(), 32u);
    EXPECT_TRUE(IsLowerHex(plain));
    EXPECT_NE(plain, GuidToStringA(nullptr, false));
}

TEST(FormatGuid, TruncatesToTheBufferAndWritesNothingWithoutOne) {
    char buffer[9] = "xxxxxxxx";
    // Four digits and the terminator fill the 5 bytes; a cut text still counts as success.
    ASSERT_TRUE(FormatGuid(&kGuid, buffer, 5, true));
    EXPECT_STREQ(buffer, "0123");
    ASSERT_TRUE(FormatGuid(&kGuid, buffer, 1, true));
    EXPECT_STREQ(buffer, "");
    // The call before left a terminator here; a visible character shows whether a size of 0 still
    // writes one.
    buffer[0] = 'x';
    EXPECT_FALSE(FormatGuid(&kGuid, buffer, 0, true));
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_FALSE(FormatGuid(&kGuid, nullptr, 10, true));
    EXPECT_EQ(GuidToStringA(&kGuid, false), "0123456789abcdeffedcba9876543210");
}

TEST(GenerateUniqueId, IdsOfTheSameMillisecondDifferAndCarryTheTime) {
    plat::ScopedVirtualClock clock;
    const std::string first = GenerateUniqueId();
    const std::string second = GenerateUniqueId();
    ASSERT_EQ(first.size(), 32u);
    EXPECT_TRUE(IsLowerHex(first));
    EXPECT_NE(first, second);
    // Only the counter differs; time and tick are the same.
    EXPECT_EQ(first.substr(8), second.substr(8));
    const auto counter = static_cast<std::uint32_t>(std::stoul(first.substr(0, 8), nullptr, 16));
    // The counter wraps in 32 bits: after ffffffff comes 00000000.
    EXPECT_EQ(second.substr(0, 8), fmt::format("{:08x}", static_cast<std::uint32_t>(counter + 1)));
    plat::FILETIME now;
    plat::GetSystemTimeAsFileTime(&now);
    EXPECT_EQ(first.substr(8, 16), fmt::format("{:016x}", now.value));
    EXPECT_EQ(first.substr(24), fmt::format("{:08x}", static_cast<std::uint32_t>(clock->TickMs())));
}

TEST(GenerateUniqueId, ThreadsNeverShareAnId) {
    plat::ScopedVirtualClock clock;
    constexpr int kThreads = 4;
    constexpr int kEach = 500;
    std::vector<std::vector<std::string>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Each thread appends only to its own list, and the outer vector keeps its size, so no
        // lock is needed.
        threads.emplace_back([&ids, t] {
            for (int i = 0; i < kEach; ++i) {
                ids[t].push_back(GenerateUniqueId());
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    std::set<std::string> unique;
    for (const auto& list : ids) {
        unique.insert(list.begin(), list.end());
    }
    EXPECT_EQ(unique.size(), static_cast<std::size_t>(kThreads * kEach));
}

}  // namespace
