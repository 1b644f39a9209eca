/*
 * Checks how the voice payload parser walks a run of records, each a head of two 16-bit numbers,
 * length and duration, followed by that many bytes of data. Parse runs it with a logger whose sink
 * catches the errors and writes each callback down as a short string. A test then compares the
 * result, the records handed out and the error text. The first record is handed out as the header
 * and the later ones as packets.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/CLogger.h"
#include "history/ReplayPayload.h"
#include "tests/support/LogSink.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A record head of `length` bytes and `durationMs`, then `length` bytes of `fill`.
void AppendRecord(Bytes& payload, std::uint16_t length, std::uint16_t durationMs, std::uint8_t fill) {
    // The low byte goes first: a length of 300 is written as 0x2C, 0x01.
    payload.insert(payload.end(), {static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
                                   static_cast<std::uint8_t>(durationMs), static_cast<std::uint8_t>(durationMs >> 8)});
    payload.insert(payload.end(), length, fill);
}

struct Parsed {
    bool ok = false;
    // "h<length>:<first byte>" for the header, "p<length>:<first byte>" for a packet.
    std::vector<std::string> records;
    std::vector<std::wstring> errors;
};

Parsed Parse(const Bytes& payload) {
    const auto sink = std::make_shared<test::LogSink>();
    CLogger logger;
    logger.AddDevice(sink);
    Parsed parsed;
    parsed.ok = history::ParseVoicePayload(payload, &logger, [&](bool header, std::span<const std::uint8_t> bytes) {
        std::string record = header ? "h" : "p";
        record += std::to_string(bytes.size());
        record += ':';
        // An empty record has no first byte to read and would be written with 0.
        record += std::to_string(bytes.empty() ? 0 : bytes[0]);
        parsed.records.push_back(record);
    });
    for (const auto& entry : sink->Entries()) {
        // Only lines of level 2 are kept as errors, so other logging cannot upset a test that
        // expects exactly one.
        if (entry.level == 2) {
            parsed.errors.push_back(entry.line);
        }
    }
    return parsed;
}

TEST(ReplayPayloadTest, APayloadOfAtMostFourBytesIsASuccessWithNothing) {
    for (std::size_t size = 0; size <= 4; ++size) {
        // A head alone takes four bytes, so no record with data fits in here. Read as a head, the
        // 0xFF bytes would announce 65535 bytes, and that must not turn into a failure.
        const Parsed parsed = Parse(Bytes(size, 0xFF));
        EXPECT_TRUE(parsed.ok) << size;
        EXPECT_TRUE(parsed.records.empty()) << size;
    }
}

TEST(ReplayPayloadTest, TheHeaderComesFirstAndEmptyPacketsAreSkipped) {
    Bytes payload;
    AppendRecord(payload, 3, 0, 0x10);
    AppendRecord(payload, 5, 60, 0x20);
    // Gives no callback, but its four head bytes have to be stepped over, or the 300-byte packet
    // after it would not be found.
    AppendRecord(payload, 0, 60, 0);
    AppendRecord(payload, 300, 60, 0x30);
    const Parsed parsed = Parse(payload);
    EXPECT_TRUE(parsed.ok);
    EXPECT_EQ(parsed.records, (std::vector<std::string>{"h3:16", "p5:32", "p300:48"}));
}

TEST(ReplayPayloadTest, ARecordRunningPastTheEndFailsAndKeepsThoseBefore) {
    // Lengths from one past the end to the largest a head can give.
    for (const std::uint16_t length : {9, 10, 0xFFFF}) {
        Bytes payload;
        AppendRecord(payload, 2, 0, 0x10);
        AppendRecord(payload, 4, 60, 0x20);
        // The records before take 4 + 2 and 4 + 4 bytes, so this head starts at 14 and its data at
        // 18. With the 8 bytes added next the payload ends at 26: a length of 8 would still fit,
        // and 9 is the first that does not.
        payload.insert(payload.end(),
                       {static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8), 0, 0});
        payload.insert(payload.end(), 8, 0x30);
        const Parsed parsed = Parse(payload);
        EXPECT_FALSE(parsed.ok) << length;
        EXPECT_EQ(parsed.records, (std::vector<std::string>{"h2:16", "p4:32"})) << length;
        ASSERT_EQ(parsed.errors.size(), 1u) << length;
        // Records are counted from 0, so the third one is #2. The start is the first byte after
        // its head, and the limit is the size of the payload.
        const std::wstring text =
            L"Audio item parse failure#2: start 18, size " + std::to_wstring(length) + L", lim 26";
        EXPECT_NE(parsed.errors[0].find(text), std::wstring::npos) << length;
    }
}

TEST(ReplayPayloadTest, AtMostFourBytesAfterARecordEndTheWalk) {
    Bytes payload;
    AppendRecord(payload, 2, 0, 0x10);
    // Read as a head, these bytes would announce 9 bytes that are not there. Nothing can follow a
    // head at the very end, so the walk stops before it and succeeds.
    payload.insert(payload.end(), {9, 0, 0, 0});
    const Parsed parsed = Parse(payload);
    EXPECT_TRUE(parsed.ok);
    EXPECT_EQ(parsed.records, (std::vector<std::string>{"h2:16"}));
}

}  // namespace
