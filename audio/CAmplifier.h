#pragma once

#include <memory>
#include <string>

#include "audio/CAudioFilterDefaultImpl.h"

namespace BUDDY_ {
class CBuddyList;
class CChannel;
class CItem;
}  // namespace BUDDY_

// Who an incoming voice message comes from, as whoever builds the playback chain reads it off the message.
struct AmplifiedVoice {
    std::shared_ptr<BUDDY_::CItem> item;  // the message's contact item; may be empty
    std::wstring author;                  // the author's display name in a channel message
    bool muteCheck = false;               // the channel's local mute applies to this message
};

// The gain stage of a playback chain: a base gain plus the contact list's adjustment for the speaker, or
// silence while the speaker is muted locally in the channel. Buffers are changed in place and pushed on.
// Runs on the thread that pushes buffers through it.
class CAmplifier : public CAudioFilterDefaultImpl {
public:
    // The contact list gives the speaker's own gain adjustment and the channel (when the message came through a
    // multi-user item with a named author) its local mutes; either may go away while the message plays.
    CAmplifier(std::weak_ptr<BUDDY_::CBuddyList> contactList, const AmplifiedVoice& voice, int baseGainDb);

    void ProcessBuffer(AudioBufferDesc buffer) override;
    // Reads the gain again from its sources; runs at construction and every 8th packet.
    virtual void UpdateGain();

    bool IsActive() const { return m_gainDb != 0; }

protected:
    CAmplifier() = default;
    void SetGain(int baseGainDb, int gainDb);

private:
    void Amplify(std::uint8_t* bytes, std::uint32_t size) const;

    std::weak_ptr<BUDDY_::CBuddyList> m_contactList;
    std::weak_ptr<BUDDY_::CChannel> m_channel;
    std::wstring m_name;
    int m_baseGainDb = 0;
    int m_gainDb = 0;
    float m_linearGain = 1.0f;
    bool m_muted = false;
    bool m_muteCheck = false;
};
