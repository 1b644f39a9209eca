/*
 * Keys a transmitter and senses a receiver through reports exchanged with a hidraw device. The
 * constructor settles which sides use such a device and lets them share one when their paths
 * match. OnTransmission writes a report when the keying changes; the worker writes one each cycle,
 * reads the input reports and turns a change of the watched line into a talk press or release. The
 * lock covers the keying state and the writes, not the reads.
 */
#include "audio/CCm108Device.h"

#include <unistd.h>

#include "audio/CEnumerateCm108.h"
#include "audio/vocabulary/RadioInterfaceTexts.h"
#include "client/CClient.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/ClientLog.h"
#include "foundation/LogLevels.h"
#include "foundation/vocabulary/CaseFold.h"
#include "foundation/vocabulary/TextConvert.h"
#include "platform/input/HidrawDevices.h"

namespace DEVICES {
namespace {

constexpr plat::DWORD kCycleMs = 10;
constexpr std::size_t kMaxReport = 64;

// The GPIO bit of a line; the buttons are no outputs.
std::uint8_t GpioBit(std::int32_t line) {
    return line >= kCm108LineGpio1 && line <= kCm108LineGpio4 ? static_cast<std::uint8_t>(1u << line) : 0;
}

bool WriteReport(const plat::UniqueFd& device, const CCm108Device::Report& report) {
    // A short write counts as a failure too.
    return ::write(device.Get(), report.data(), report.size()) == static_cast<ssize_t>(report.size());
}

}  // namespace

CCm108Device::CCm108Device(CClient* controller) : m_controller(controller) {
    if (const auto settings = m_controller->GetSettings()) {
        settings->GetRadioSettings(m_tx, m_rx);
    }
    if (m_tx.keying != kRadioKeyingCm108 && m_rx.keying != kRadioKeyingCm108) {
        return;
    }
    const CEnumerateCm108 devices;
    if (m_rx.keying == kRadioKeyingCm108) {
        // Compared before Open, which may replace the receive path. If both sides name A, A is
        // missing and B is opened instead, transmit has to follow to B for the sharing test below
        // to match.
        const bool samePath = IsEqualNoCase(m_rx.cm108Device, m_tx.cm108Device);
        m_rxDevice = Open(m_rx.cm108Device, devices);
        if (samePath) {
            m_tx.cm108Device = m_rx.cm108Device;
        }
    }
    if (m_tx.keying == kRadioKeyingCm108) {
        const bool shared = m_rxDevice && IsEqualNoCase(m_rx.cm108Device, m_tx.cm108Device);
        m_txDevice = shared ? m_rxDevice : Open(m_tx.cm108Device, devices);
    }
    // Started last, because the worker reads the device pointers without the lock.
    if (m_rxDevice) {
        m_worker.emplace([this](audio::RadioWorker& worker) { Receive(worker); });
    }
}

CCm108Device::~CCm108Device() {
    m_worker.reset();
}

std::shared_ptr<plat::UniqueFd> CCm108Device::Open(std::wstring& path, const CEnumerateCm108& devices) {
    auto device = std::make_shared<plat::UniqueFd>(plat::OpenHidrawDeviceReadWrite(WideToUtf8(path)));
    // The fallback is for a path that is not in the list; a listed device that fails to open is
    // reported and not replaced.
    if (!device->IsValid() && devices.GetCount() > 0 && devices.FindIndex(path) < 0) {
        LogToClient(m_controller, kLogNotice, L"CM108 device %s not found, using %s", path, devices.GetName(0));
        path = devices.GetName(0);
        *device = plat::OpenHidrawDeviceReadWrite(WideToUtf8(path));
    }
    if (!device->IsValid()) {
        LogToClient(m_controller, kLogError, L"Can't open CM108 device %s", path);
        return nullptr;
    }
    return device;
}

CCm108Device::Report CCm108Device::TransmitReport() const {
    const std::uint8_t bit = GpioBit(m_tx.cm108Signal);
    // With pin bit 4 and an active-high line, on gives data 4 and direction 4, off gives 0 and 0.
    // Active-low, on gives data 0 and direction 4, off gives 4 and 4.
    const std::uint8_t data = m_txState == m_tx.cm108SignalLevel ? bit : 0;
    // A released pin of an active-high line is left an input, as the chip starts; one of an active-low line is
    // driven high.
    const std::uint8_t direction = m_txState || data != 0 ? bit : 0;
    return {0, 0, data, direction, 0};
}

void CCm108Device::OnTransmission(bool on) {
    THREAD_MISC::CGuard guard(m_lock);
    if (!m_txDevice || on == m_txState) {
        return;
    }
    // Set before the report is built, since TransmitReport reads it.
    m_txState = on;
    if (!WriteReport(*m_txDevice, TransmitReport())) {
        LogToClient(m_controller, kLogError, L"Can't write CM108 report, err: %d", errno);
    }
}

void CCm108Device::Receive(audio::RadioWorker& worker) {
    do {
        {
            // The report sets every pin of the chip: on a device shared with transmit it must carry the keying.
            THREAD_MISC::CGuard guard(m_lock);
            WriteReport(*m_rxDevice, m_rxDevice == m_txDevice ? TransmitReport() : Report{});
        }
        std::uint8_t report[kMaxReport];
        // Takes the reports in order until a read brings no bytes or fails. The lock is free here,
        // so OnTransmission does not wait for the reads.
        for (ssize_t size; (size = ::read(m_rxDevice->Get(), report, sizeof(report))) > 0;) {
            HandleReport(report, static_cast<std::size_t>(size));
        }
    } while (worker.Wait(kCycleMs));
}

void CCm108Device::HandleReport(const std::uint8_t* report, std::size_t size) {
    const std::int32_t line = m_rx.cm108Signal;
    const std::size_t byte = line == kCm108LineVolumeUp || line == kCm108LineVolumeDown ? 0 : 1;
    // Too short to hold the byte of the watched line; the last known state stands.
    if (size <= byte) {
        return;
    }
    const std::uint8_t bit = byte == 0 ? static_cast<std::uint8_t>(line == kCm108LineVolumeUp ? 1 : 2) : GpioBit(line);
    // The line is active when its bit matches the configured level: for VOL DN at a high level, a
    // first byte of 2 gives true and 0 gives false. m_cosState starts false, so an idle line
    // reports nothing at first.
    const bool state = ((report[byte] & bit) != 0) == m_rx.cm108SignalLevel;
    if (state != m_cosState) {
        m_cosState = state;
        m_controller->PressTalkOnActivePage(state);
    }
}

}  // namespace DEVICES
