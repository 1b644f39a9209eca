#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/CLogger.h"
#include "net/CPacketWriter.h"
#include "net/CProtocolParser.h"
#include "tests/support/LogSink.h"

namespace test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes BytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

inline std::string TextOf(std::span<const std::uint8_t> bytes) {
    return {bytes.begin(), bytes.end()};
}

// The envelope a writer built: its header followed by its body.
inline std::string EnvelopeOf(const CPacketWriter& writer) {
    return writer.GetHeader() + TextOf(writer.GetBody());
}

inline bool FeedText(CProtocolParser& parser, std::string_view text) {
    return parser.Feed(text.data(), text.size());
}

// Makes the test's own logger the process default, so that what the parser logs can be read back.
class LoggingTest : public ::testing::Test {
protected:
    LoggingTest() { m_logger.AddDevice(m_log); }

    CLogger m_logger;
    std::shared_ptr<LogSink> m_log = std::make_shared<LogSink>();
};

}  // namespace test
