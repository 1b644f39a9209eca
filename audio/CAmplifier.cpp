/*
 * Scales or silences 16-bit samples in place and hands each buffer on, changed or not. The
 * constructor settles whose gain applies, UpdateGain adds the contact list's figure for that name
 * to the base gain, and ProcessBuffer repeats this as packets pass, so changes take hold during
 * playback. Once the contact list is gone, the base gain alone remains.
 */
#include "audio/CAmplifier.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "contacts/CBuddyList.h"
#include "contacts/CChannel.h"

CAmplifier::CAmplifier(std::weak_ptr<BUDDY_::CBuddyList> contactList, const AmplifiedVoice& voice, int baseGainDb)
    : m_contactList(std::move(contactList)), m_baseGainDb(baseGainDb), m_gainDb(baseGainDb) {
    // In a multi-user item the speaker is the author, not the channel. Only this branch sets
    // m_channel, so other voices are never muted here.
    if (voice.item && voice.item->IsMultiUser() && !voice.author.empty()) {
        m_channel = std::dynamic_pointer_cast<BUDDY_::CChannel>(voice.item);
        m_name = voice.author;
    } else if (voice.item) {
        m_name = voice.item->GetName();
    }
    m_muteCheck = voice.muteCheck;
    UpdateGain();
}

void CAmplifier::SetGain(int baseGainDb, int gainDb) {
    m_baseGainDb = baseGainDb;
    m_gainDb = gainDb;
    // 6 dB gives a factor of about 1.995, -20 dB gives 0.1.
    m_linearGain = static_cast<float>(std::pow(10.0, gainDb / 20.0));
}

void CAmplifier::UpdateGain() {
    int gainDb = m_baseGainDb;
    if (const auto contactList = m_contactList.lock(); contactList && !m_name.empty()) {
        gainDb += contactList->GetAmplification(m_name);
    }
    SetGain(m_baseGainDb, gainDb);
    // When the channel is gone, m_muted keeps its last value.
    if (const auto channel = m_channel.lock(); channel && m_muteCheck) {
        m_muted = channel->IsUserMutedLocally(m_name);
    }
}

void CAmplifier::ProcessBuffer(AudioBufferDesc buffer) {
    // True for indices 7, 15, 23 and so on.
    if ((buffer.index & 7) == 7) {
        UpdateGain();
    }
    if (buffer.size > 1 && buffer.format != nullptr && buffer.format->bitsPerSample == 16 && buffer.data) {
        if (m_muted) {
            std::memset(buffer.data.get(), 0, buffer.size);
        } else if (m_gainDb != 0) {
            Amplify(buffer.data.get(), buffer.size);
        }
    }
    PushBuffer(buffer);
}

void CAmplifier::Amplify(std::uint8_t* bytes, std::uint32_t size) const {
    constexpr float kHighest = std::numeric_limits<std::int16_t>::max();
    constexpr float kLowest = std::numeric_limits<std::int16_t>::min();
    // The payload array has no alignment guarantee for 16-bit access, so samples are copied in and out.
    for (std::uint32_t offset = 0; offset + 1 < size; offset += 2) {
        std::int16_t sample;
        std::memcpy(&sample, bytes + offset, sizeof sample);
        // Adding 0.5 before the floor rounds to the nearest step. The clamp must precede the cast,
        // which is undefined outside the 16-bit range: 30000 at 6 dB comes to about 59858 and
        // becomes 32767.
        const float scaled = std::clamp(std::floor(sample * m_linearGain + 0.5f), kLowest, kHighest);
        sample = static_cast<std::int16_t>(scaled);
        std::memcpy(bytes + offset, &sample, sizeof sample);
    }
}
