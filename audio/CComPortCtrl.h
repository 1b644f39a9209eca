#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "audio/CRadioEventProvider.h"
#include "audio/RadioWorker.h"
#include "foundation/CLock.h"
#include "foundation/CRadioPortSettings.h"
#include "platform/system/SerialPorts.h"

class CClient;

// The radio interface on the modem lines of serial ports: an output line (RTS or DTR) keys the radio, an input line
// (CTS, DSR, Ring or CD) tells that it receives. The receive worker reads the lines every 20 ms, since a wait for a
// line change cannot be woken to stop.
class CComPortCtrl : public CRadioEventProvider {
public:
    // Reads the radio settings, opens the ports and, when the receive side is on a serial port, starts the worker.
    explicit CComPortCtrl(CClient* controller);
    ~CComPortCtrl() override;
    CComPortCtrl(const CComPortCtrl&) = delete;
    CComPortCtrl& operator=(const CComPortCtrl&) = delete;

    // Called on the controller's threads; a change that fails reopens the ports.
    void OnTransmission(bool on) override;

private:
    // A side whose port is absent moves to the gateway cable's port, when a cable of `manufacturers` is found.
    void FindCable(const std::set<std::wstring>& manufacturers);
    void Reopen();
    // Under the lock; whether the transmit port opened and whether the receive port did.
    std::pair<bool, bool> OpenPorts();
    std::shared_ptr<plat::SerialPort> OpenPort(const std::wstring& name, const wchar_t* failure);
    bool SetTx(bool on);
    // False when the lines cannot be read.
    bool ReadRxState();
    void Receive(audio::RadioWorker& worker);

    CClient* const m_controller;
    CRadioPortSettings m_tx;
    CRadioPortSettings m_rx;
    THREAD_MISC::CLock m_lock;
    // The same port when both sides use one.
    std::shared_ptr<plat::SerialPort> m_rxPort;
    std::shared_ptr<plat::SerialPort> m_txPort;
    int m_rxMask = 0;
    int m_rxExpected = 0;
    int m_txLine = 0;
    bool m_txOnSets = true;
    bool m_rxState = false;
    bool m_txState = false;
    std::optional<audio::RadioWorker> m_worker;
};
