#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Messages.h"
#include "tests/app/TwoUserFixture.h"
#include "tests/support/ScopedAudioSystems.h"
#include "tests/support/X11Desktop.h"

namespace test {

// Alice and bob signed in at the local service on the null sound devices, bob online in alice's list, and a display
// on which the presenter shows alice's windows titled `title`; the test skips without a display. The user acts
// through XTest in real time.
class TwoUsersOnDisplay : public TwoUserFixture {
protected:
    TwoUsersOnDisplay(const std::string& accounts, std::string title);

    void SetUp() override;

    // Runs what the windows' thread has queued and answers the window manager, in real time, until `done`.
    bool Until(const std::function<bool()>& done);
    // Moves the pointer there once the window is viewable, and waits until the window system has it there.
    bool PointAt(plat::POINT screen);
    // The message ids that bob's client named in its answers to alice's, which the service passed on: alice's client
    // sends its voice commands to bob's location itself, so that the service sees the set-up through its answer.
    std::vector<std::string> AnsweredIds() const;

    X11Desktop m_desktop;

private:
    // Runs the queue of the windows' thread until it is idle.
    virtual void RunWindows() = 0;
    // The pointer's place as the windows' thread reads it.
    virtual plat::POINT Cursor() = 0;

    const std::string m_title;
    ScopedAudioSystems m_audio{{"null"}};
};

}  // namespace test
