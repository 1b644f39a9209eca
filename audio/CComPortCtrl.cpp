/*
 * Keys a transmitter through an output line of a serial port and polls an input line of the same
 * or another port for a receiver's signal. The constructor settles the port names and line masks,
 * opens the ports and starts the polling worker if the receive side uses one. OnTransmission and
 * the worker both fall back on Reopen when a port fails, which rebuilds both sides and tells the
 * controller how that went. The lock guards ports and line states and is released before the
 * controller is called.
 */
#include "audio/CComPortCtrl.h"

#include <sys/ioctl.h>

#include <cerrno>

#include "audio/CEnumerateSerial.h"
#include "audio/GatewayCable.h"
#include "audio/vocabulary/RadioInterfaceTexts.h"
#include "client/CClient.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/ClientLog.h"
#include "foundation/LogLevels.h"
#include "foundation/vocabulary/CaseFold.h"
#include "foundation/vocabulary/TextConvert.h"

namespace {

constexpr plat::DWORD kPollMs = 20;
constexpr plat::DWORD kRetryMs = 5000;

int InputLineBit(std::int32_t line) {
    switch (line) {
        case kSerialLineCts:
            return TIOCM_CTS;
        case kSerialLineDsr:
            return TIOCM_DSR;
        case kSerialLineRing:
            return TIOCM_RI;
        case kSerialLineCd:
            return TIOCM_CD;
        default:
            return 0;
    }
}

// A result of 0 makes SetTx report failure without touching the port.
int OutputLineBit(std::int32_t line) {
    switch (line) {
        case kSerialLineRts:
            return TIOCM_RTS;
        case kSerialLineDtr:
            return TIOCM_DTR;
        default:
            return 0;
    }
}

}  // namespace

CComPortCtrl::CComPortCtrl(CClient* controller) : m_controller(controller) {
    const auto settings = m_controller->GetSettings();
    if (settings) {
        settings->GetRadioSettings(m_tx, m_rx);
    }
    if (m_tx.keying != kRadioKeyingCom && m_rx.keying != kRadioKeyingCom) {
        return;
    }
    // May replace the port names, so it comes before the opening. The masks below are also needed
    // by then, because OpenPorts already drives the transmit line through SetTx.
    FindCable(settings ? settings->GetGatewayCableManufacturers() : std::set<std::wstring>());
    m_rxMask = InputLineBit(m_rx.comSignal);
    m_rxExpected = m_rx.comSignalLevel ? m_rxMask : 0;
    m_txLine = OutputLineBit(m_tx.comSignal);
    m_txOnSets = m_tx.comSignalLevel;
    Reopen();
    if (m_rx.keying == kRadioKeyingCom) {
        m_worker.emplace([this](audio::RadioWorker& worker) { Receive(worker); });
    }
}

void CComPortCtrl::FindCable(const std::set<std::wstring>& manufacturers) {
    const DEVICES::CEnumerateSerial ports;
    if (manufacturers.empty() || ports.GetCount() == 0) {
        return;
    }
    std::wstring cable;
    for (CRadioPortSettings* side : {&m_tx, &m_rx}) {
        // Only a configured port that is not among the present ones is replaced. A cable found for
        // the transmit side serves the receive side too, without a second search.
        if (side->keying == kRadioKeyingCom && ports.FindIndex(side->comDevice) < 0) {
            if (cable.empty()) {
                cable = ReadFtdiEepromStrings(foundation::ClientLogger(m_controller), manufacturers);
            }
            if (!cable.empty()) {
                side->comDevice = cable;
            }
        }
    }
}

CComPortCtrl::~CComPortCtrl() {
    m_worker.reset();
}

void CComPortCtrl::OnTransmission(bool on) {
    LogToClient(m_controller, kLogInfo, L"OnTransmission(%d)", static_cast<int>(on));
    bool failed = false;
    {
        THREAD_MISC::CGuard guard(m_lock);
        if (on == m_txState) {
            return;
        }
        // Recorded even if SetTx fails, so that the Reopen below applies the new keying to the
        // fresh port.
        m_txState = on;
        failed = !SetTx(on);
    }
    // Outside the guard, as Reopen takes the lock itself. Without a transmit side on a serial port
    // there is nothing to recover.
    if (failed && m_tx.keying == kRadioKeyingCom) {
        Reopen();
    }
}

void CComPortCtrl::Reopen() {
    std::pair<bool, bool> opened;
    {
        THREAD_MISC::CGuard guard(m_lock);
        opened = OpenPorts();
    }
    // The flags are inverted: true stands for a side whose port did not open, transmit first. A
    // side that uses no serial port counts as opened.
    m_controller->SetGatewayLineStates(!opened.first, !opened.second);
}

std::pair<bool, bool> CComPortCtrl::OpenPorts() {
    // Both pointers are dropped before any opening, since a shared port lives until its last
    // reference goes.
    m_txPort.reset();
    m_rxPort.reset();
    bool rxOpened = true;
    if (m_rx.keying == kRadioKeyingCom) {
        m_rxPort = OpenPort(m_rx.comDevice, L"Failed to open RX port %s, GLE %08X");
        rxOpened = m_rxPort != nullptr;
        // Starts over as idle, so a line found active after the opening counts as a change and is
        // reported.
        m_rxState = false;
    }
    bool txOpened = true;
    if (m_tx.keying == kRadioKeyingCom) {
        const bool shared = m_rxPort && IsEqualNoCase(m_rx.comDevice, m_tx.comDevice);
        m_txPort = shared ? m_rxPort : OpenPort(m_tx.comDevice, L"Failed to open TX port %s, GLE %08X");
        txOpened = m_txPort != nullptr;
        // Opening a tty raises RTS and DTR: the released state goes out at once, so that opening never keys.
        SetTx(m_txState);
    }
    return {txOpened, rxOpened};
}

std::shared_ptr<plat::SerialPort> CComPortCtrl::OpenPort(const std::wstring& name, const wchar_t* failure) {
    std::shared_ptr<plat::SerialPort> port = plat::OpenSerialPort(WideToUtf8(name));
    if (!port) {
        LogToClient(m_controller, kLogError, failure, name, static_cast<unsigned>(errno));
    }
    return port;
}

bool CComPortCtrl::SetTx(bool on) {
    if (!m_txPort) {
        LogToClient(m_controller, kLogError, L"Failed to change tx bit: com port unavailable");
        return false;
    }
    // For an active-high line, on sets it and off clears it; for an active-low line, on clears it
    // and off sets it.
    const bool set = on == m_txOnSets;
    LogToClient(m_controller, kLogInfo, L"DeviceIoControl(%08X)", static_cast<unsigned>(set ? TIOCMBIS : TIOCMBIC));
    const bool done = m_txLine != 0 && (set ? m_txPort->SetLines(m_txLine) : m_txPort->ClearLines(m_txLine));
    if (done) {
        LogToClient(m_controller, kLogInfo, L"DeviceIoControl ok");
    } else {
        LogToClient(m_controller, kLogError, L"DeviceIoControl has failed, err: %08X", static_cast<unsigned>(errno));
    }
    return done;
}

bool CComPortCtrl::ReadRxState() {
    bool changed = false;
    bool state = false;
    {
        THREAD_MISC::CGuard guard(m_lock);
        int lines = 0;
        if (!m_rxPort || !m_rxPort->GetLines(lines)) {
            LogToClient(m_controller, kLogError, L"ReadRxState failure: port=%s, GLE %08X", m_rx.comDevice,
                        static_cast<unsigned>(m_rxPort ? errno : ENODEV));
            return false;
        }
        // For CTS (0x20) expected low, the mask is 0x20 and the expected value 0: lines of 0x100
        // count as active, 0x120 as idle.
        state = (lines & m_rxMask) == m_rxExpected;
        changed = state != m_rxState;
        m_rxState = state;
    }
    // Called after the guard has ended, so a transmission that this press starts can take the lock
    // in OnTransmission.
    if (changed) {
        m_controller->PressTalkOnActivePage(state);
    }
    return true;
}

// Polls every 20 ms while reads succeed. After a failure it waits 5 s, reopens and reads again at
// once, and this repeats until the port is back. A Wait that returns false ends the worker from
// either branch, before any reopening.
void CComPortCtrl::Receive(audio::RadioWorker& worker) {
    for (;;) {
        if (ReadRxState()) {
            if (!worker.Wait(kPollMs)) {
                return;
            }
        } else {
            if (!worker.Wait(kRetryMs)) {
                return;
            }
            Reopen();
        }
    }
}
