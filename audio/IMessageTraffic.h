#pragma once

// What the audio parts ask of the voice message manager, which lies above them: the manager implements this
// interface and the controller hands it, as a weak pointer, to the parts that need it when it builds them (the
// microphone at start-up). Held weakly because the manager's life is the controller's business; a manager that is
// gone has no message left to ask about.
class IMessageTraffic {
public:
    virtual ~IMessageTraffic() = default;

    // Ends every outgoing message: the release of push-to-talk, a failed microphone, signing out. Whether some
    // recipient was never connected.
    virtual bool StopAllMessagesOut() = 0;

    // Voice activation asks these from the capture thread. Nothing plays, no outgoing message is left, and more
    // than 500 ms have passed since playback last ended.
    virtual bool IsQuiet() = 0;
    // Whether an incoming message is playing.
    virtual bool HasPlaying() = 0;
    // Whether outgoing messages are still being sent (current or draining in the background).
    virtual bool HasOutgoing() = 0;
};
