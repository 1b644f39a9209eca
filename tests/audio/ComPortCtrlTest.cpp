/*
 * Drives CComPortCtrl against scripted serial ports and a virtual clock. A received line change
 * comes out as a PressTalkOnActivePage call on the recording client, a transmission shows on the
 * scripted port's output lines, and a port that cannot be opened is reported through
 * SetGatewayLineStates and the log. The controller opens its ports while it is being constructed,
 * so each test must script the ports and store the settings first.
 */
#include "audio/CComPortCtrl.h"

#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <cerrno>

#include "audio/CEnumerateSerial.h"
#include "audio/vocabulary/RadioInterfaceTexts.h"
#include "platform/kernel/VirtualClock.h"
#include "tests/audio/ClientSettings.h"
#include "tests/support/ScriptedFtdi.h"
#include "tests/support/ScriptedSerial.h"
#include "tests/support/VirtualTime.h"

namespace {

const std::string kPort = "/dev/ttyUSB0";
const std::string kOtherPort = "/dev/ttyS1";

// Describes one side keyed by a COM port line, where `high` is the level that counts as active.
// The device name is widened character by character, which is right only for plain ASCII names
// like the two above.
CRadioPortSettings ComSide(const std::string& port, std::int32_t line, bool high) {
    CRadioPortSettings side;
    side.keying = kRadioKeyingCom;
    side.comDevice = std::wstring(port.begin(), port.end());
    side.comSignal = line;
    side.comSignalLevel = high;
    return side;
}

class ComPortCtrlTest : public ::testing::Test {
protected:
    ComPortCtrlTest() {
        m_ports->Add(kPort);
        m_ports->Add(kOtherPort, "USB Serial");
    }

    void Configure(const CRadioPortSettings& tx, const CRadioPortSettings& rx) {
        m_settings.Store().SetRadioSettings(tx, rx);
    }

    // Counts the presses (true) or the releases (false) alone, while Calls counts both together.
    // ArgsAt takes a position in the whole journal, so i must run over every entry and not just
    // over the matching ones.
    std::size_t Presses(bool press) {
        std::size_t count = 0;
        const std::vector<std::string> journal = m_client.Journal();
        for (std::size_t i = 0; i < journal.size(); ++i) {
            if (journal[i] == "PressTalkOnActivePage") {
                count += std::get<0>(m_client.ArgsAt<bool>(i)) == press;
            }
        }
        return count;
    }

    plat::ScopedVirtualClock m_clock;
    test::ScopedSerial m_ports;
    test::RecordingClient m_client;
    // Keeps using the client, so it has to be declared after it.
    test::ClientSettings m_settings{m_client};
};

TEST_F(ComPortCtrlTest, TheListHasEveryPortWithItsNumberAndFindsNamesInAnyCase) {
    DEVICES::CEnumerateSerial ports;
    ASSERT_EQ(ports.GetCount(), 2u);
    // The list does not follow the order of adding: the fixture adds ttyUSB0 first, yet ttyS1 has
    // index 0.
    EXPECT_EQ(ports.GetName(0), L"/dev/ttyS1");
    EXPECT_EQ(ports.GetDisplayName(0), L"USB Serial");
    EXPECT_EQ(ports.GetDisplayName(1), L"/dev/ttyUSB0") << "no friendly name: the name";
    EXPECT_EQ(ports.GetName(2), L"");
    EXPECT_EQ(ports.GetDisplayName(-1), L"");
    EXPECT_EQ(ports.FindIndex(L"/DEV/TTYUSB0"), 1);
    EXPECT_EQ(ports.FindIndex(L"/dev/ttyUSB1"), -1);
}

TEST_F(ComPortCtrlTest, ReceptionOnCdAtLevelLowIsActiveWhileCarrierDetectIsClear) {
    // Level low turns the line around, so carrier detect is set before the port is opened to begin
    // in the idle state.
    m_ports->SetLines(kPort, TIOCM_CD, true);
    Configure(CRadioPortSettings{}, ComSide(kPort, kSerialLineCd, false));
    CComPortCtrl ctrl(&m_client);
    ASSERT_TRUE(test::RunFor(*m_clock, 100));
    // Counts releases as well: the idle state found at opening is not reported at all.
    EXPECT_EQ(m_client.Calls("PressTalkOnActivePage"), 0u) << "the carrier is detected: not receiving";

    m_ports->SetLines(kPort, TIOCM_CD, false);
    ASSERT_TRUE(test::RunUntil(
        *m_clock, [&] { return Presses(true) == 1; }, 100));
    m_ports->SetLines(kPort, TIOCM_CTS, true);
    ASSERT_TRUE(test::RunFor(*m_clock, 100));
    EXPECT_EQ(m_client.Calls("PressTalkOnActivePage"), 1u) << "other lines do not count";
    m_ports->SetLines(kPort, TIOCM_CD, true);
    ASSERT_TRUE(test::RunUntil(
        *m_clock, [&] { return Presses(false) == 1; }, 100));
}

TEST_F(ComPortCtrlTest, TransmitLinesKeyAtTheirLevelAndOpeningNeverKeys) {
    struct Case {
        std::int32_t line;
        int bit;
        bool high;
    };
    // Both output lines at both levels. With level low the bit is inverted: released means set and
    // keyed means clear, hence the comparisons with !c.high and c.high.
    for (const Case& c : {Case{kSerialLineRts, TIOCM_RTS, false}, Case{kSerialLineRts, TIOCM_RTS, true},
                          Case{kSerialLineDtr, TIOCM_DTR, false}, Case{kSerialLineDtr, TIOCM_DTR, true}}) {
        SCOPED_TRACE(::testing::Message() << c.line << " high " << c.high);
        Configure(ComSide(kPort, c.line, c.high), CRadioPortSettings{});
        {
            CComPortCtrl ctrl(&m_client);
            EXPECT_EQ((m_ports->Lines(kPort) & c.bit) != 0, !c.high) << "released once open";
            ctrl.OnTransmission(true);
            EXPECT_EQ((m_ports->Lines(kPort) & c.bit) != 0, c.high) << "keyed";
            ctrl.OnTransmission(false);
            EXPECT_EQ((m_ports->Lines(kPort) & c.bit) != 0, !c.high) << "released";
        }
        // The inner scope has destroyed the controller, so this reads what its destructor left on
        // the line.
        EXPECT_EQ((m_ports->Lines(kPort) & c.bit) != 0, !c.high) << "closing leaves it released";
    }
}

TEST_F(ComPortCtrlTest, OnePortForBothSidesIsOpenedOnceAndARepeatedKeyingSendsNothing) {
    Configure(ComSide(kPort, kSerialLineRts, true), ComSide(kPort, kSerialLineCts, true));
    CComPortCtrl ctrl(&m_client);
    EXPECT_EQ(m_ports->Opens(kPort), 1u);
    // Taken after opening, so that the requests made while opening are not counted as keying.
    const std::size_t requests = m_ports->Requests(kPort);
    ctrl.OnTransmission(true);
    ctrl.OnTransmission(true);
    // The second call finds the line already keyed and sends no request, although both calls are
    // logged.
    EXPECT_EQ(m_ports->Requests(kPort), requests + 1);
    EXPECT_EQ(m_client.Log().Count(L"OnTransmission(1)"), 2u);
}

TEST_F(ComPortCtrlTest, OpenFailuresAreLoggedAndReported) {
    // EBUSY is 16 on Linux, which the log shows in hexadecimal as 00000010.
    m_ports->FailOpens(kPort, EBUSY);
    Configure(ComSide(kOtherPort, kSerialLineRts, true), ComSide(kPort, kSerialLineCts, true));
    CComPortCtrl ctrl(&m_client);
    ASSERT_EQ(m_client.Calls("SetGatewayLineStates"), 1u);
    // The pair is transmit, then receive, with 1 for a failed port: here only the receiving side
    // failed.
    EXPECT_EQ((m_client.LastArgs<int, int>("SetGatewayLineStates")), std::make_tuple(0, 1));
    EXPECT_EQ(m_client.Log().Count(L"Failed to open RX port /dev/ttyUSB0, GLE 00000010"), 1u);
    EXPECT_EQ(m_client.Log().Count(L"Failed to open TX port"), 0u);
}

TEST_F(ComPortCtrlTest, AMissingTransmitPortIsReportedAndKeyingReopens) {
    Configure(ComSide("/dev/ttyUSB7", kSerialLineRts, true), CRadioPortSettings{});
    CComPortCtrl ctrl(&m_client);
    // The receiving side has no port configured, and that does not count as a failure.
    EXPECT_EQ((m_client.LastArgs<int, int>("SetGatewayLineStates")), std::make_tuple(1, 0));
    ctrl.OnTransmission(true);
    EXPECT_EQ(m_client.Log().Count(L"Failed to change tx bit: com port unavailable"), 3u)
        << "at open, on keying and at the reopen";
    EXPECT_EQ(m_client.Log().Count(L"Failed to open TX port /dev/ttyUSB7"), 2u) << "the failed change reopened";
}

TEST_F(ComPortCtrlTest, UnreadableLinesReopenThePortAfterFiveSeconds) {
    Configure(CRadioPortSettings{}, ComSide(kPort, kSerialLineDsr, true));
    CComPortCtrl ctrl(&m_client);
    ASSERT_TRUE(test::RunFor(*m_clock, 100));
    m_ports->FailReads(kPort, true);
    ASSERT_TRUE(test::RunUntil(
        *m_clock, [&] { return m_client.Log().Count(L"ReadRxState failure") == 1; }, 100));
    // The port must not be opened again before 5000 ms have passed since the failure was logged.
    // Reads still fail at that second open, so it does not bring reception back.
    EXPECT_TRUE(test::HoldsOnlyAfter(
        *m_clock, [&] { return m_ports->Opens(kPort) == 2; }, 5000));
    m_ports->FailReads(kPort, false);
    m_ports->SetLines(kPort, TIOCM_DSR, true);
    // One more wait of 5000 ms has to pass before the next try, and 100 ms are left for the poll
    // that sees the line.
    ASSERT_TRUE(test::RunUntil(
        *m_clock, [&] { return Presses(true) == 1; }, 5100))
        << "reading again at the next try";
}

TEST_F(ComPortCtrlTest, AnAbsentPortMovesBothSidesToTheGatewayCableOnlyWhenItsMakersAreConfigured) {
    test::ScopedFtdi ftdi;
    ftdi->Add({"Maker", "Orvan Gateway", "A5", kOtherPort});
    Configure(ComSide("/dev/ttyUSB7", kSerialLineRts, true), ComSide("/dev/ttyUSB7", kSerialLineCts, true));
    {
        CComPortCtrl ctrl(&m_client);
        EXPECT_EQ(ftdi->Searches(), 0u) << "no accepted makers: never searched";
        EXPECT_EQ((m_client.LastArgs<int, int>("SetGatewayLineStates")), std::make_tuple(1, 1));
    }
    // The first controller is gone by now; the second one finds the makers when it is constructed.
    m_settings.Store().SetGatewayCableManufacturers({L"Maker"});
    CComPortCtrl ctrl(&m_client);
    EXPECT_EQ(ftdi->Searches(), 1u) << "the port found serves both sides";
    EXPECT_EQ((m_client.LastArgs<int, int>("SetGatewayLineStates")), std::make_tuple(0, 0));
    EXPECT_EQ(m_ports->Opens(kOtherPort), 1u) << "both sides on the cable's port";
    ctrl.OnTransmission(true);
    // The line and level still come from the configured side; only the device is replaced by the
    // cable's port.
    EXPECT_NE(m_ports->Lines(kOtherPort) & TIOCM_RTS, 0);
}

}  // namespace
