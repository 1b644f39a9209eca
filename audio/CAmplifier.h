#pragma once

#include <functional>
#include <optional>
#include <string>

#include "audio/CAudioFilterDefaultImpl.h"

// Who an incoming voice message comes from, as whoever builds the playback chain reads it off the message.
struct AmplifiedVoice {
    std::wstring itemName;         // name of the message's contact item; empty without an item
    bool itemIsMultiUser = false;  // the item is a channel, group, ad-hoc conversation or meta contact
    std::wstring author;           // the author's display name in a channel message
    bool muteCheck = false;        // the channel's local mute applies to this message
};

// The gain stage of a playback chain: a base gain plus the contact list's adjustment for the speaker, or
// silence while the speaker is muted locally in the channel. Buffers are changed in place and pushed on.
// Runs on the thread that pushes buffers through it.
class CAmplifier : public CAudioFilterDefaultImpl {
public:
    // The contact list's gain adjustment in dB for a name (0 when none is stored); nullopt once the list is gone.
    using ContactGain = std::function<std::optional<int>(const std::wstring& name)>;
    // Whether the channel mutes the named author locally; nullopt once the channel is gone.
    using ChannelMute = std::function<std::optional<bool>(const std::wstring& name)>;

    CAmplifier(ContactGain contactGain, ChannelMute channelMute, const AmplifiedVoice& voice, int baseGainDb);

    void ProcessBuffer(AudioBufferDesc buffer) override;
    // Reads the gain again from its sources; runs at construction and every 8th packet.
    virtual void UpdateGain();

    bool IsActive() const { return m_gainDb != 0; }

protected:
    CAmplifier() = default;
    void SetGain(int baseGainDb, int gainDb);

private:
    void Amplify(std::uint8_t* bytes, std::uint32_t size) const;

    ContactGain m_contactGain;
    ChannelMute m_channelMute;  // empty unless the message came through a channel with a named author
    std::wstring m_name;
    int m_baseGainDb = 0;
    int m_gainDb = 0;
    float m_linearGain = 1.0f;
    bool m_muted = false;
    bool m_muteCheck = false;
};
