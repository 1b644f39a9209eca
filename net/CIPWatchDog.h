#pragma once

// Tells the controller that the computer's addresses have changed, so that the session can be renewed. Armed
// from construction; the controller polls it from its timer and cancels it before releasing it.
class CIPWatchDog {
public:
    virtual ~CIPWatchDog() = default;
    virtual void Arm() = 0;
    virtual void Cancel() = 0;
    // True when a change notification has come and HasChanged confirms it; re-arms after each notification.
    virtual bool Poll() = 0;
    virtual bool HasChanged() = 0;
};
