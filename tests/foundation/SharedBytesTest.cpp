/*
 * Checks the shared byte buffers and the pool that recycles them. Copying a SharedBytes shares one
 * vector, so trimming is seen by each holder, while splitting and taking a prefix create separate
 * buffers. The pool relies on the same reference counts: a buffer is free again once the pool
 * holds the only reference.
 */
#include <gtest/gtest.h>

#include "foundation/CBufferPool.h"
#include "foundation/SharedBytes.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(SharedBytes, MakeCopyAndShare) {
    const Bytes source{1, 2, 3};
    const SharedBytes bytes = MakeSharedBytes(source);
    EXPECT_EQ(*bytes, source);
    const SharedBytes copy = bytes;
    (*copy)[0] = 9;
    EXPECT_EQ((*bytes)[0], 9);
    EXPECT_EQ(*MakeSharedBytesOfSize(4), Bytes(4, 0));
}

TEST(SharedBytes, TrimShrinksTheSharedBufferAndClampsTheCount) {
    const SharedBytes bytes = MakeSharedBytes(Bytes{1, 2, 3, 4});
    const SharedBytes holder = bytes;
    // Returns the same pointer after cutting one byte from the end, 4 to 3.
    EXPECT_EQ(TrimSharedBytes(bytes, 1), bytes);
    EXPECT_EQ(*holder, (Bytes{1, 2, 3}));
    // 10 is more than the 3 bytes left, so the buffer ends up empty.
    TrimSharedBytes(bytes, 10);
    EXPECT_TRUE(holder->empty());
    EXPECT_EQ(TrimSharedBytes(nullptr, 1), nullptr);
}

TEST(SharedBytes, SplitAndPrefixMakeNewBuffers) {
    const SharedBytes bytes = MakeSharedBytes(Bytes{1, 2, 3, 4, 5});
    const auto [before, from] = SplitSharedBytes(bytes, 2);
    EXPECT_EQ(*before, (Bytes{1, 2}));
    EXPECT_EQ(*from, (Bytes{3, 4, 5}));
    (*before)[0] = 7;
    EXPECT_EQ((*bytes)[0], 1);

    // A position past the end is clamped to the size, so the second part is empty but not null.
    const auto [all, none] = SplitSharedBytes(bytes, 99);
    EXPECT_EQ(*all, *bytes);
    EXPECT_TRUE(none->empty());
    const auto [empty, whole] = SplitSharedBytes(bytes, 0);
    EXPECT_TRUE(empty->empty());
    EXPECT_EQ(*whole, *bytes);

    EXPECT_EQ(*foundation::CopySharedBytesPrefix(bytes, 3), (Bytes{1, 2, 3}));
    EXPECT_EQ(*foundation::CopySharedBytesPrefix(bytes, 9), *bytes);
    EXPECT_TRUE(foundation::CopySharedBytesPrefix(nullptr, 3)->empty());
}

TEST(BufferPool, AnEmptyPoolGrowsByFourAndHandsOutOne) {
    CBufferPool pool(4096);
    const SharedBytes first = pool.Acquire();
    EXPECT_EQ(pool.Count(), 4u);
    EXPECT_EQ(first->size(), 4096u);
    // One reference belongs to the pool and one to the caller.
    EXPECT_EQ(first.use_count(), 2);
}

TEST(BufferPool, HeldBuffersAreNeverHandedOutAgainAndReleasedOnesAreReused) {
    CBufferPool pool(64);
    std::vector<SharedBytes> held;
    for (int i = 0; i < 4; ++i) {
        held.push_back(pool.Acquire());
    }
    EXPECT_EQ(pool.Count(), 4u);
    for (std::size_t i = 0; i < held.size(); ++i) {
        for (std::size_t j = i + 1; j < held.size(); ++j) {
            EXPECT_NE(held[i], held[j]);
        }
    }
    // All four buffers are held, so the pool must grow by another four.
    const SharedBytes fifth = pool.Acquire();
    EXPECT_EQ(pool.Count(), 8u);

    // A released buffer comes back at its full size, however its last holder left it.
    std::vector<std::uint8_t>* released = held[1].get();
    held[1]->resize(3);
    held[1].reset();
    // Three buffers of the second batch are free as well, yet the released one is handed out,
    // restored from 3 to 64 bytes.
    const SharedBytes reused = pool.Acquire();
    EXPECT_EQ(pool.Count(), 8u);
    EXPECT_EQ(reused.get(), released);
    EXPECT_EQ(reused->size(), 64u);
}

TEST(BufferPool, AFreeBufferThatLostItsCapacityLeavesThePool) {
    CBufferPool pool(64);
    SharedBytes buffer = pool.Acquire();
    for (int i = 0; i < 3; ++i) {
        pool.Acquire();  // released at once: the other three stay free
    }
    // Swapping with a temporary gives the storage away; clear or resize would keep the capacity.
    Bytes().swap(*buffer);
    buffer.reset();
    const SharedBytes next = pool.Acquire();
    // The stripped buffer is dropped, 4 to 3, and a remaining free one serves the call without
    // growth.
    EXPECT_EQ(pool.Count(), 3u);
    EXPECT_GE(next->capacity(), 64u);
}

}  // namespace
