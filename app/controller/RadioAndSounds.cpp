#include <algorithm>
#include <cstdint>

#include "app/controller/CClientCore.h"
#include "app/controller/CodecFactory.h"
#include "audio/CAudioChain.h"
#include "audio/CAudioSourceMicWin32.h"
#include "audio/CAuxPlayer.h"
#include "audio/CCm108Device.h"
#include "audio/CComPortCtrl.h"
#include "audio/CSpeexPreprocessor.h"
#include "audio/CVox.h"
#include "audio/CVoxRadioEventProvider.h"
#include "contacts/CNotificationMng.h"
#include "foundation/CConditionGate.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/Clocks.h"
#include "foundation/ProgramPaths.h"
#include "messaging/CMessageManager.h"

// The audio around the microphone and the radio gateway: voice activation, the radio interfaces, notification
// sounds and the auxiliary player's callbacks.
namespace controller {

namespace {

constexpr int kKindCom = 1;
constexpr int kKindCm108 = 2;
constexpr std::size_t kKindNameLength = 15;
constexpr int kStatusHeadphones = 5;
// The message manager's state while the microphone waits for the auxiliary sounds to end.
constexpr std::uint32_t kStateAwaitingSounds = 2;
// Notification sounds play their first block only.
constexpr int kNoticeSeconds = 5;
constexpr int kVoxSilenceLimitSeconds = 5;

std::wstring KindName(int kind) {
    const std::wstring name = kind == kKindCom ? L"COM" : kind == kKindCm108 ? L"CM108" : L"VOX";
    return name.substr(0, kKindNameLength);
}

}  // namespace

void CClientCore::PlayAuxSound(const std::shared_ptr<std::vector<std::uint8_t>>& buffer) {
    if (!buffer || buffer->empty() || !m_devices.auxPlayer) {
        return;
    }
    auto data = std::shared_ptr<std::uint8_t[]>(new std::uint8_t[buffer->size()]);
    std::copy(buffer->begin(), buffer->end(), data.get());
    {
        THREAD_MISC::CGuard guard(m_radio.lock);
        ++m_radio.auxSounds;
    }
    m_devices.auxPlayer->PlayData(data, static_cast<std::uint32_t>(buffer->size()));
}

bool CClientCore::PlayNotificationSound(int kind) {
    if (IsGatewayMode()) {
        return false;
    }
    return PlaySoundFile(m_settingsGroup.settings->GetSoundPath(kind));
}

// The settings keep the installed tones relative to the program folder, which need not be the working folder.
bool CClientCore::PlaySoundFile(const std::wstring& path) {
    return !path.empty() && m_devices.auxPlayer &&
           m_devices.auxPlayer->PlayFile(MakeAbsolutePath(path), kNoticeSeconds);
}

void CClientCore::FlushAuxPlayer() {
    if (m_devices.auxPlayer) {
        m_devices.auxPlayer->PushEmptyBuffer();
    }
}

bool CClientCore::StartRecording(bool on) {
    m_devices.mic->SetDestination({});
    ReleaseCaptureChain();
    if (!on) {
        m_devices.mic->Stop();
        m_radio.preprocessor.reset();
        THREAD_MISC::CGuard guard(m_radio.lock);
        m_radio.vox.reset();
        return true;
    }
    if (!m_radio.vox) {
        THREAD_MISC::CGuard guard(m_radio.lock);
        m_radio.vox = std::make_shared<CVox>(this, m_radio.traffic);
    }
    const CAudioFormat format(16, 1, m_voice.codecs->GetCodecSampleRate(GetConnectionRank()));
    m_radio.vox->Start({}, &format);
    if (!m_radio.preprocessor) {
        m_radio.preprocessor = std::make_shared<CSpeexPreprocessor>();
    }
    m_radio.preprocessor->Start(m_radio.vox, &format);
    if (m_devices.mic->Start(m_radio.preprocessor, &format)) {
        return true;
    }
    LogTag(&m_logger, L"RECORDING", 2, L"Mic start failure!");
    m_voice.gate->SetCondition2(false);
    OnMicError(false);
    return false;
}

void CClientCore::OnMicError(bool cancelled) {
    LogTag(&m_logger, L"RECORDING", 2, cancelled ? L"Mic error (canc) registered" : L"Mic error registered");
    if (cancelled) {
        StopTransmit();
    }
    ReleaseCaptureChain();
    if (m_contacts.notifications) {
        m_radio.micErrorNotice = m_contacts.notifications->AddMicError(std::wstring());
    }
    m_voice.gate->SetCondition2(false);
    UpdateNotificationCount();
}

// Voice activation that has heard nothing for more than five seconds lost its microphone stream: closing and
// opening the gate starts the microphone and the detector again.
void CClientCore::CheckVoxWatchdog() {
    if (GetSessionState() != SessionState::SignedIn || IsGatewayMode()) {
        return;
    }
    std::shared_ptr<CVox> vox;
    {
        THREAD_MISC::CGuard guard(m_radio.lock);
        vox = m_radio.vox;
    }
    if (!vox) {
        return;
    }
    float level = 0;
    bool active = false;
    bool incompatible = false;
    const int silentSeconds = vox->GetMeter(level, active, incompatible);
    if (m_voice.gate->IsOpen() && silentSeconds > kVoxSilenceLimitSeconds) {
        Log(&m_logger, 2, L"Vox module 0x%08X receives nothing, stop vox...",
            static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(vox.get())));
        m_voice.gate->SetCondition4(false);
        Log(&m_logger, 2, L"...and start vox");
        m_voice.gate->SetCondition4(true);
    }
    if (incompatible) {
        Log(&m_logger, 2, L"VOX module receives incompatible audio data");
    }
}

bool CClientCore::IsVoxActive() {
    return m_voice.gate->IsOpen();
}

bool CClientCore::HasVox() {
    return m_radio.vox != nullptr;
}

// A running detector takes the stored thresholds and times for its next buffer, without the microphone restarting;
// its stream lock keeps them from changing under a buffer on its way.
void CClientCore::ResetVox() {
    if (m_radio.vox) {
        m_radio.vox->Reset();
        m_radio.vox->LoadSettings();
    }
    m_voice.gate->SetCondition4(IsVoiceActivationWanted());
}

std::shared_ptr<CRadioEventProvider> CClientCore::MakeRadioInterface(int kind) {
    if (kind == kKindCom) {
        return std::make_shared<CComPortCtrl>(this);
    }
    if (kind == kKindCm108) {
        return std::make_shared<DEVICES::CCm108Device>(this);
    }
    return std::make_shared<CVoxRadioEventProvider>(this);
}

// The interfaces are released outside the lock: their workers end in their destructors.
void CClientCore::ReleaseRadioInterfaces() {
    SetTransmitIndicator(false);
    std::shared_ptr<CRadioEventProvider> output;
    std::shared_ptr<CRadioEventProvider> input;
    {
        THREAD_MISC::CGuard guard(m_radio.lock);
        output = std::move(m_radio.output);
        input = std::move(m_radio.input);
    }
    output.reset();
    input.reset();
}

void CClientCore::ReconfigureRadioInterfaces() {
    ReleaseRadioInterfaces();
    if (!IsSignedIn()) {
        return;
    }
    CRadioPortSettings tx;
    CRadioPortSettings rx;
    m_settingsGroup.settings->GetRadioSettings(tx, rx);
    auto output = MakeRadioInterface(tx.keying);
    auto input = rx.keying == tx.keying ? output : MakeRadioInterface(rx.keying);
    THREAD_MISC::CGuard guard(m_radio.lock);
    m_radio.statistics.lineStates = {0, 0};
    m_radio.output = std::move(output);
    m_radio.input = std::move(input);
    m_radio.statistics.kindNames = {KindName(tx.keying), KindName(rx.keying)};
    m_radio.statistics.madeAt = GetTickCount64Ms();
}

void CClientCore::SetGatewayLineStates(int first, int second) {
    THREAD_MISC::CGuard guard(m_radio.lock);
    m_radio.statistics.lineStates = {first, second};
}

GatewayStatistics CClientCore::GetGatewayStatistics() const {
    THREAD_MISC::CGuard guard(m_radio.lock);
    return m_radio.statistics;
}

std::shared_ptr<CRadioEventProvider> CClientCore::GetRadioOutput() const {
    THREAD_MISC::CGuard guard(m_radio.lock);
    return m_radio.output;
}

std::shared_ptr<CRadioEventProvider> CClientCore::GetRadioInput() const {
    THREAD_MISC::CGuard guard(m_radio.lock);
    return m_radio.input;
}

// Keys or releases the radio while incoming audio plays, in the gateway mode only.
void CClientCore::KeyRadioForIncomingAudio(bool on) {
    if (!IsGatewayMode()) {
        return;
    }
    if (const auto output = GetRadioOutput()) {
        output->OnTransmission(on);
    }
    THREAD_MISC::CGuard guard(m_radio.lock);
    m_radio.statistics.receptions += on ? 1 : 0;
    m_radio.statistics.receiving = on;
}

// From the message manager's playback thread.
void CClientCore::OnIncomingAudioStart(bool flag) {
    if (flag) {
        KeyRadioForIncomingAudio(true);
    }
}

void CClientCore::OnIncomingAudioEnd(bool flag) {
    if (flag) {
        KeyRadioForIncomingAudio(false);
    }
}

// The end of an auxiliary sound: once none is left while the microphone waits for them, it listens again.
void CClientCore::OnSoundBufferDone() {
    int left = 0;
    {
        THREAD_MISC::CGuard guard(m_radio.lock);
        m_radio.auxSounds = std::max(0, m_radio.auxSounds - 1);
        left = m_radio.auxSounds;
    }
    if (left > 0 || !m_voice.messages || m_voice.messages->GetState() != kStateAwaitingSounds) {
        return;
    }
    if (GetStatusCode() != kStatusHeadphones) {
        m_devices.auxPlayer->SetSpeakerOption(true);
    }
    const auto& mic = m_devices.mic;
    if (const auto destination = mic ? mic->GetDestination() : nullptr) {
        const CAudioFormat format = mic->GetFormat();
        if (!mic->Start(destination, &format)) {
            OnMicError(true);
        }
    }
}

}  // namespace controller
