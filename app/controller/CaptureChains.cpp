/*
 * Builds the filter chains that take captured audio through optional processing, the encoder and
 * the optional saver and cipher to an end filter, and chooses that cipher. Both builders release
 * the stored chain, collect the filters in a list, start them linked front to back, then give the
 * first one to the microphone or source. They return true on failure. The stored chain and
 * preprocessor are guarded by chainLock; a chain made by the splitter is not stored there.
 */
#include <algorithm>

#include "app/controller/CClientCore.h"
#include "app/controller/CaptureEnd.h"
#include "audio/CAudioChain.h"
#include "audio/CAudioEncipher.h"
#include "audio/CAudioFilterInflateBase.h"
#include "audio/CAudioSource.h"
#include "audio/CAudioSourceMicWin32.h"
#include "audio/CAudioSplitter.h"
#include "audio/CRecordAmplifier.h"
#include "audio/CSpeexPreprocessor.h"
#include "audio/CVox.h"
#include "contacts/CItem.h"
#include "foundation/CUserSettingsWin32.h"
#include "history/CAudioOutSaver.h"
#include "messaging/MessagingLog.h"

// The capture chains of a transmission, from the microphone or another source to the controller, and their cipher.
namespace controller {

namespace {

using Filters = std::vector<std::shared_ptr<CAudioFilter>>;

// The Opus encoder's restricted-low-delay application wants 20 ms buffers.
constexpr int kLowDelayPacketsPerSecond = 50;

CAudioFormat CaptureFormat(const CaptureFilters& filters) {
    return CAudioFormat(16, 1, filters.encoder->GetOutputFormat().sampleRate);
}

// The codec, the saver and the cipher, in this order, after what `links` holds.
void AppendCodecFilters(Filters& links, const CaptureFilters& filters) {
    // The saver sits between the encoder and the cipher, so it is handed encoded packets that are
    // not yet enciphered.
    links.push_back(filters.encoder);
    if (filters.saver) {
        links.push_back(filters.saver);
    }
    if (filters.cipher) {
        links.push_back(filters.cipher);
    }
}

// Starts each filter into the next and keeps them all in the chain; false when one refuses the format.
bool LinkChain(CAudioChain& chain, const Filters& links, const CAudioFormat& format) {
    bool started = true;
    for (std::size_t i = 0; i < links.size(); ++i) {
        // The last filter gets an empty next. These links are weak and keep no filter alive; the
        // chain's references do that once the caller's list is gone.
        const std::weak_ptr<CAudioFilter> next = i + 1 < links.size() ? links[i + 1] : nullptr;
        // Start stands left of && so that it still runs after an earlier refusal; swapped, the
        // later filters would join the chain unstarted.
        started = links[i]->Start(next, &format) && started;
        chain.AddFilter(links[i]);
    }
    return started;
}

}  // namespace

std::shared_ptr<CAudioEncipher> CClientCore::ChooseCipher(
    const std::vector<std::shared_ptr<BUDDY_::CItem>>& recipients) {
    // One recipient that is not multi-user is enough, even among channels; null entries do not
    // count.
    const bool singleUser = std::any_of(recipients.begin(), recipients.end(),
                                        [](const auto& recipient) { return recipient && !recipient->IsMultiUser(); });
    if (singleUser && m_settingsGroup.settings->GetServerHistory()) {
        if (const std::vector<std::uint8_t> key = GetMediaKey(); !key.empty()) {
            auto cipher = std::make_shared<CAudioEncipher>(this, key);
            if (cipher->IsValid()) {
                return cipher;
            }
        }
        // Reached with an empty key and also with a key the cipher finds invalid; both fall back
        // to the cipher made without a key.
        MESSAGING::LogMessaging(this, kLogError, L"mkey doesn't exist");
    }
    return std::make_shared<CAudioEncipher>(this);
}

bool CClientCore::BuildMicrophoneChain(const CaptureFilters& filters, bool talkStartSound) {
    const CAudioFormat format = CaptureFormat(filters);
    // The amplifier, vox and end filter are the same objects in successive chains, so the old
    // chain is cleared before they are started for the new one.
    ReleaseCaptureChain();
    auto chain = std::make_shared<CAudioChain>(format);
    Filters links;
    std::shared_ptr<CSpeexPreprocessor> preprocessor;
    if (m_settingsGroup.settings->GetDenoise()) {
        preprocessor = std::make_shared<CSpeexPreprocessor>();
        links.push_back(preprocessor);
    }
    m_devices.amplifier->UpdateGain();
    if (m_devices.amplifier->IsActive()) {
        links.push_back(m_devices.amplifier);
    }
    const auto vox = m_radio.vox;
    if (vox) {
        links.push_back(vox);
    }
    AppendCodecFilters(links, filters);
    links.push_back(m_transmit.end);
    const bool linked = LinkChain(*chain, links, format);
    {
        // Stored even when linking failed, so that the next ReleaseCaptureChain clears it.
        THREAD_MISC::CGuard guard(m_transmit.chainLock);
        m_transmit.chain = chain;
        m_transmit.preprocessor = preprocessor;
    }
    if (!linked) {
        return true;
    }
    if (vox) {
        // The microphone listens for voice activation already: an open device in this format stays open and
        // only feeds the chain from now on, so the audio voice activation holds is not cut.
        return !m_devices.mic->Start(links.front(), &format);
    }
    const bool lowDelay = filters.encoder->IsRestrictedLowDelay();
    m_devices.mic->SetDevice(
        GetRecordingDevice(),
        lowDelay ? kLowDelayPacketsPerSecond : static_cast<int>(m_settingsGroup.settings->GetCodecPacketsPerSecond()));
    if (talkStartSound) {
        // Capture starts once the talk-start sound has played.
        m_devices.mic->SetFormat(format);
        // False here means that the chain is ready, not that the microphone runs: Start is not
        // called on this path.
        m_devices.mic->SetDestination(links.front());
        return false;
    }
    return !m_devices.mic->Start(links.front(), &format);
}

bool CClientCore::BuildSourceChain(const CaptureFilters& filters, const std::shared_ptr<CAudioSource>& source,
                                   bool fanOut) {
    const CAudioFormat format = CaptureFormat(filters);
    ReleaseCaptureChain();
    const auto splitter = fanOut ? m_transmit.splitter : nullptr;
    auto chain = splitter ? splitter->CreateChain(format) : std::make_shared<CAudioChain>(format);
    Filters links;
    m_devices.amplifier->UpdateGain();
    if (m_devices.amplifier->IsActive()) {
        links.push_back(m_devices.amplifier);
    }
    AppendCodecFilters(links, filters);
    links.push_back(splitter ? std::static_pointer_cast<CAudioFilter>(splitter) : m_transmit.end);
    const bool linked = LinkChain(*chain, links, format);
    if (splitter) {
        // A refused format leaves the source unstarted. ReleaseCaptureChain would not find this
        // chain, as m_transmit does not hold it, so a failure clears it here.
        const bool failed = !linked || !source->Start(links.front(), &format);
        if (failed) {
            chain->Clear();
        }
        return failed;
    }
    {
        THREAD_MISC::CGuard guard(m_transmit.chainLock);
        m_transmit.chain = chain;
    }
    return !linked || !source->Start(links.front(), &format);
}

void CClientCore::ReleaseCaptureChain() {
    std::shared_ptr<CAudioChain> chain;
    {
        THREAD_MISC::CGuard guard(m_transmit.chainLock);
        // The members are emptied under the lock, but Clear runs after it is let go, so
        // GetCaptureChain does not wait for the clearing.
        chain = std::move(m_transmit.chain);
        m_transmit.chain.reset();
        m_transmit.preprocessor.reset();
    }
    if (chain) {
        chain->Clear();
    }
}

std::shared_ptr<CAudioChain> CClientCore::GetCaptureChain() {
    THREAD_MISC::CGuard guard(m_transmit.chainLock);
    // The returned reference keeps the chain object alive, though ReleaseCaptureChain may clear it
    // meanwhile; null when none is stored.
    return m_transmit.chain;
}

}  // namespace controller
