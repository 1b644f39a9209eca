#pragma once

// What the owner of a play button is told when one of its three sub-buttons is pressed. Called on the UI thread.
class IPlayButtonCallback {
public:
    virtual ~IPlayButtonCallback() = default;
    virtual void OnPrevious() = 0;
    virtual void OnPlayPause() = 0;
    virtual void OnNext() = 0;
};
