#pragma once

class CVistaVolume;

// Takes the changes a playback device's mixer reports for its CVistaVolume.
class CVVNotify {
public:
    explicit CVVNotify(CVistaVolume& volume) : m_volume(volume) {}

    // Called on the mixer watch's thread after each change: false for the event of a mute we set ourselves, which
    // is dropped; otherwise the volume is read and every listener told, true.
    bool OnNotify();

private:
    CVistaVolume& m_volume;
};
