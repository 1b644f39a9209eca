#pragma once

#include "audio/ISoundBufferPlayCallback.h"

// The target of the forwarders the controller gives the stored messages it replays; the end of a replay needs
// nothing of it, the window that asked for the replay hears of the end by the message's own end notification.
class CProgressNotifier : public ISoundBufferPlayCallback {
public:
    void OnPlayed() override {}
};
