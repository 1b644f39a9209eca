/*
 * Reads the radio settings once, at construction, and keeps what later calls need: a ready-made
 * wake-up tone, and whether voice-keyed reception was announced to the controller, so that the
 * destructor withdraws it only then. Changed settings therefore take effect only with a new
 * object.
 */
#include "audio/CVoxRadioEventProvider.h"

#include "audio/ToneBuffer.h"
#include "audio/vocabulary/RadioInterfaceTexts.h"
#include "client/CClient.h"
#include "foundation/CRadioPortSettings.h"
#include "foundation/CUserSettingsWin32.h"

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
        // One period of the tone lasts a millisecond, so the wake-up length is a whole number of periods.
        m_tone = std::make_shared<std::vector<std::uint8_t>>(audio::BuildToneBuffer(tx.wakeUpMs));
    }
    m_rxVox = rx.keying == kRadioKeyingVox;
    if (m_rxVox) {
        m_controller->SetRadioVoxReceive(true, false);
    }
}

CVoxRadioEventProvider::~CVoxRadioEventProvider() {
    // The flag is set only after settings were read, which takes a controller, so the pointer
    // needs no test here.
    if (m_rxVox) {
        m_controller->SetRadioVoxReceive(false, false);
    }
}

void CVoxRadioEventProvider::OnTransmission(bool on) {
    if (m_controller && m_txVox && on && m_tone) {
        m_controller->PlayAuxSound(m_tone);
    }
}
