#pragma once

#include "platform/ui/Messages.h"

class CAnimationSource;

// The zones of one recents row, in the list's client coordinates; an empty rectangle is an absent zone.
struct RecentRowLayout {
    plat::RECT text{};
    plat::RECT icon{};
    plat::RECT outgoing{};
    plat::RECT incoming{};
    plat::RECT replay{};
    plat::RECT newMessages{};
    plat::RECT solo{};
    plat::RECT muted{};
    plat::RECT picture{};
    plat::RECT logo{};
    plat::RECT play{};
};

namespace contactsui {

// What the latest message of a row is, as far as its zones depend on it.
enum class RecentMessageKind { kOther, kVoice, kPicture, kLocation };

// What a recents row shows beside its title, as the tab derives it from the entry and its partner.
struct RecentRowFlags {
    bool replayShown = false;
    // An outgoing message to the partner is set up or connected.
    bool outgoing = false;
    bool incoming = false;
    bool solo = false;
    bool muted = false;
    int unread = 0;
    bool logo = false;
    // The play or the stop button.
    bool play = false;
};

// The images the zones take their sizes from: the contacts window's icon set, the tab's play button (one frame)
// and the mode, compact or normal.
struct RecentRowImages {
    CAnimationSource& icons;
    plat::SIZE playFrame;
    bool compact;
};

// Lays a row out: the status icon and the text beside it, then the zones from the text's right end, right to
// left. The new-messages and replay zones are reserved when absent, so that every title ends at the same x.
RecentRowLayout LayoutRecentRow(const plat::RECT& row, RecentMessageKind message, const RecentRowFlags& flags,
                                const RecentRowImages& images);

}  // namespace contactsui
