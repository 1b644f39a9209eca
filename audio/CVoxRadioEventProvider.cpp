#include "audio/CVoxRadioEventProvider.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "audio/vocabulary/RadioInterfaceTexts.h"
#include "client/CClient.h"
#include "foundation/CRadioPortSettings.h"
#include "foundation/CUserSettingsWin32.h"

namespace {

// A 1000 Hz tone at 32000 Hz: periods of 32 samples, one per millisecond.
constexpr std::uint32_t kToneRate = 32000;
constexpr std::uint32_t kPeriodSamples = 32;
constexpr double kToneAmplitude = 23166;

std::shared_ptr<std::vector<std::uint8_t>> WakeUpTone(std::uint32_t lengthMs) {
    std::int16_t period[kPeriodSamples];
    for (std::uint32_t i = 0; i < kPeriodSamples; ++i) {
        period[i] = static_cast<std::int16_t>(std::sin(i * 2 * std::numbers::pi / kPeriodSamples) * kToneAmplitude);
    }
    const auto periods =
        static_cast<std::uint32_t>(std::ceil(static_cast<double>(lengthMs) * kToneRate / 1000 / kPeriodSamples));
    auto tone = std::make_shared<std::vector<std::uint8_t>>(std::size_t{periods} * sizeof(period));
    for (std::uint32_t n = 0; n < periods; ++n) {
        std::memcpy(tone->data() + n * sizeof(period), period, sizeof(period));
    }
    return tone;
}

}  // namespace

CVoxRadioEventProvider::CVoxRadioEventProvider(CClient* controller) : m_controller(controller) {
    const auto settings = m_controller ? m_controller->GetSettings() : nullptr;
    if (!settings) {
        return;
    }
    CRadioPortSettings tx;
    CRadioPortSettings rx;
    settings->GetRadioSettings(tx, rx);
    m_txVox = tx.keying == kRadioKeyingVox;
    if (m_txVox && tx.wakeUpMs != 0) {
        m_tone = WakeUpTone(tx.wakeUpMs);
    }
    m_rxVox = rx.keying == kRadioKeyingVox;
    if (m_rxVox) {
        m_controller->SetRadioVoxReceive(true, false);
    }
}

CVoxRadioEventProvider::~CVoxRadioEventProvider() {
    if (m_rxVox) {
        m_controller->SetRadioVoxReceive(false, false);
    }
}

void CVoxRadioEventProvider::OnTransmission(bool on) {
    if (m_controller && m_txVox && on && m_tone) {
        m_controller->PlayAuxSound(m_tone);
    }
}
