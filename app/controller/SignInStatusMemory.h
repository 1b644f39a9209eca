#pragma once

#include <optional>
#include <string>

#include "foundation/CLock.h"

namespace controller {

// The status the main window remembers for signing in: the user who signed in last and the status to sign in with.
// Available (2) and headphones (5) follow the statuses the user takes; any other stays until the next user. Whether
// the output's mute made the user busy is the user's too. Any thread: the logon thread, the status's callers and the
// job runners; its lock guards it.
class SignInStatusMemory {
public:
    // A sign-in of `userName` with `status`. The same user (ignoring case) keeps a remembered status other than 2 or
    // 5; another user starts from `status` when it is 2 or 5, else from 2, and then hears the status remembered for
    // the previous user. Answers the status to sign in with.
    int Update(const std::wstring& userName, int status);
    // The status the user chose becomes the remembered one.
    void Remember(int status);
    int GetStatus() const;
    // The playback device was muted: a user who listens (remembered available or with headphones) becomes busy, so
    // that contacts do not talk to someone who cannot hear them. Answers the status to set, none for no change.
    std::optional<int> OnOutputMuted();
    // Unmuted after a mute that made the user busy: answers the status to give back. Busy is remembered as the
    // user's once it is set, so a remembered busy is still the mute's and the status before it comes back; another
    // that the user took meanwhile stays.
    std::optional<int> OnOutputUnmuted();

    static constexpr int kAvailable = 2;
    static constexpr int kBusy = 3;
    static constexpr int kHeadphones = 5;

private:
    mutable THREAD_MISC::CLock m_lock;
    std::wstring m_userName;
    int m_status = kAvailable;
    // Set while the output's mute made the user busy, with the status it replaced; another user starts without.
    bool m_mutedBusy = false;
    int m_beforeMute = kAvailable;
};

}  // namespace controller
