/*
 * Runs the search for a gateway cable against scripted FTDI devices and serial ports, and checks
 * both the cable it chooses and the lines it logs. The fixture hangs a log sink on the logger that
 * is passed to each search, so a test can count those lines.
 */
#include "audio/GatewayCable.h"

#include <gtest/gtest.h>

#include "foundation/CLogger.h"
#include "tests/support/LogSink.h"
#include "tests/support/ScriptedFtdi.h"
#include "tests/support/ScriptedSerial.h"

namespace {

class GatewayCableTest : public ::testing::Test {
protected:
    GatewayCableTest() { m_logger.AddDevice(m_log); }

    std::shared_ptr<test::LogSink> m_log = std::make_shared<test::LogSink>();
    CLogger m_logger;
};

TEST_F(GatewayCableTest, WithoutDevicesLibftdiFindsNothingAndTheSearchIsLogged) {
    EXPECT_EQ(ReadFtdiEepromStrings(&m_logger, {L"Maker"}), L"");
    // The text stops before the result's value, so the test holds whatever code the library
    // returns.
    EXPECT_EQ(m_log->Count(L"FT_ListDevices called, result = "), 1u);
    EXPECT_EQ(m_log->Count(L"No FTDI devices available"), 1u);
}

TEST_F(GatewayCableTest, ACableCountsWithAnAcceptedMakerAGatewayDescriptionAndAPresentPort) {
    test::ScopedSerial ports;
    ports->Add("/dev/ttyUSB0");
    ports->Add("/dev/ttyUSB1");
    test::ScopedFtdi ftdi;
    // Each of the first four devices fails on one point: A1 has another maker, A2 no gateway
    // description, A3 a port that is not present, A4 no port. A5 passes although its maker and
    // description are written in other letter case.
    ftdi->Add({"Other", "Orvan Gateway", "A1", "/dev/ttyUSB0"});
    ftdi->Add({"maker", "Cable", "A2", "/dev/ttyUSB0"});
    ftdi->Add({"Maker", "Orvan Gateway", "A3", "/dev/ttyUSB5"});
    ftdi->Add({"Maker", "Orvan Gateway", "A4", ""});
    ftdi->Add({"MAKER", "marbleton gateway", "A5", "/dev/ttyUSB1"});
    std::wstring description;
    std::wstring serial;
    std::wstring port;
    EXPECT_EQ(FindGatewayDevices(&m_logger, {L"Maker"}, description, serial, port), 1);
    EXPECT_EQ(description, L"marbleton gateway");
    EXPECT_EQ(serial, L"A5");
    EXPECT_EQ(port, L"/dev/ttyUSB1");
    EXPECT_EQ(m_log->Count(L"FT_ListDevices called, result = 0, DevCount 5"), 1u);
    EXPECT_EQ(m_log->Count(L"FT_EE_Read: Vendor=Other, Description=Orvan Gateway"), 1u);
    EXPECT_EQ(m_log->Count(L"Found OG device A5"), 1u);
    EXPECT_EQ(ReadFtdiEepromStrings(&m_logger, {L"Maker"}), L"/dev/ttyUSB1");

    // Unlike A3's port, ttyUSB0 is present, so A6 meets every condition and is a second match
    // beside A5.
    ftdi->Add({"Maker", "Orvan Gateway", "A6", "/dev/ttyUSB0"});
    EXPECT_EQ(ReadFtdiEepromStrings(&m_logger, {L"Maker"}), L"") << "two cables: none is chosen";
}

}  // namespace
