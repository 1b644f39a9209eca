/*
 * Checks that the saver sits in an audio filter chain without disturbing it: header and packets
 * reach the next filter as they came, while a copy of the stream is recorded in the history item.
 * The tests feed the saver by hand, header first, then read both ends: a Destination that keeps
 * what it receives, and the payload of the item.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "history/CAudioOutHistoryItem.h"
#include "history/CAudioOutSaver.h"
#include "history/SharedItemLock.h"
#include "tests/history/HistoryItemSupport.h"

namespace {

// The filter after the saver: keeps what reached it as it came.
class Destination : public CAudioFilterDefaultImpl {
public:
    void ProcessBuffer(AudioBufferDesc buffer) override { buffers.push_back(buffer); }
    void SetHeader(const AudioHeaderDesc& received) override { header = received; }

    std::vector<AudioBufferDesc> buffers;
    AudioHeaderDesc header;
};

// Each record as "<length>/<duration>/<first byte>".
std::vector<std::string> Described(const AudioPayload& payload) {
    std::vector<std::string> described;
    for (const auto& record : history_test::Records(payload)) {
        // The fill byte is printed as a decimal number, so 0x11 shows up as 17.
        described.push_back(std::to_string(record.length) + "/" + std::to_string(record.durationMs) + "/" +
                            std::to_string(record.fill));
    }
    return described;
}

// Every byte has the same value, so the first byte of a record is enough to tell which buffer it
// came from.
std::shared_ptr<std::uint8_t[]> Bytes(std::uint32_t size, std::uint8_t fill) {
    std::shared_ptr<std::uint8_t[]> bytes(new std::uint8_t[size]);
    std::fill(bytes.get(), bytes.get() + size, fill);
    return bytes;
}

TEST(AudioOutSaverTest, PassesTheStreamOnUnchangedAndRecordsTheHeaderFirst) {
    auto item = std::make_shared<CAudioOutHistoryItem>(&history::SharedItemLock(), "opus", "");
    auto saver = std::make_shared<CAudioOutSaver>(item);
    auto destination = std::make_shared<Destination>();
    saver->SetDestination(destination);

    const AudioHeaderDesc header{Bytes(3, 0x11), 3};
    saver->SetHeader(header);
    AudioBufferDesc first;
    first.data = Bytes(5, 0x22);
    first.size = 5;
    first.index = 7;
    first.duration = 60;
    // The copy keeps the duration of 60; data, size and index are replaced below.
    AudioBufferDesc second = first;
    second.data = Bytes(2, 0x33);
    second.size = 2;
    second.index = 8;
    saver->ProcessBuffer(first);
    saver->ProcessBuffer(second);

    // This compares pointers, not contents: the next filter must get the very same buffer.
    EXPECT_EQ(destination->header.data, header.data);
    EXPECT_EQ(destination->header.length, 3u);
    ASSERT_EQ(destination->buffers.size(), 2u);
    EXPECT_EQ(destination->buffers[0].data, first.data);
    EXPECT_EQ(destination->buffers[0].size, 5u);
    EXPECT_EQ(destination->buffers[0].index, 7u);
    EXPECT_EQ(destination->buffers[1].data, second.data);
    EXPECT_EQ(destination->buffers[1].index, 8u);
    // Two packets of 60 each; the header adds no time.
    EXPECT_EQ(item->GetDuration(), 120u);

    // The payload: the header, then each packet with its length and duration.
    const AudioPayload payload = item->GetAudioPayload();
    // 0x11, 0x22 and 0x33 are 17, 34 and 51 in decimal. The header is a record like the others,
    // with a duration of 0.
    EXPECT_EQ(Described(payload), (std::vector<std::string>{"3/0/17", "5/60/34", "2/60/51"}));
}

TEST(AudioOutSaverTest, WithoutADestinationItStillRecords) {
    auto item = std::make_shared<CAudioOutHistoryItem>(&history::SharedItemLock(), "opus", "");
    CAudioOutSaver saver(item);
    saver.SetHeader(AudioHeaderDesc{Bytes(1, 0x44), 1});
    // A header alone already makes a payload: one byte, no duration, 0x44 being 68.
    EXPECT_EQ(Described(item->GetAudioPayload()), (std::vector<std::string>{"1/0/68"}));
}

}  // namespace
