#pragma once

#include <string>

#include "foundation/CLock.h"

namespace controller {

// The status the main window remembers for signing in: the user who signed in last and the status to sign in with.
// Available (2) and headphones (5) follow the statuses the user takes; any other stays until the next user. Any
// thread: the logon thread, the status's callers and the job runners; its lock guards it.
class SignInStatusMemory {
public:
    // A sign-in of `userName` with `status`. The same user (ignoring case) keeps a remembered status other than 2 or
    // 5; another user starts from `status` when it is 2 or 5, else from 2, and then hears the status remembered for
    // the previous user. Answers the status to sign in with.
    int Update(const std::wstring& userName, int status);
    // The status the user chose becomes the remembered one.
    void Remember(int status);
    int GetStatus() const;

    static constexpr int kAvailable = 2;
    static constexpr int kHeadphones = 5;

private:
    mutable THREAD_MISC::CLock m_lock;
    std::wstring m_userName;
    int m_status = kAvailable;
};

}  // namespace controller
