#pragma once

// Travels with a buffer down a chain; told once the audio it came with has been played or dropped.
class ISoundBufferPlayCallback {
public:
    virtual void OnPlayed() = 0;
    virtual ~ISoundBufferPlayCallback() = default;
};
