#pragma once

#include <atomic>

class CClient;

// Four conditions that must all hold before voice activation runs: signed in at the supernode, the microphone
// working, the main window's activity timer, and the voice-activation setting. Starts with only the second
// condition true. In radio-gateway mode the third condition is always true.
//
// Setters may be called on any thread (the controller's and the user-interface thread both do). Each change is
// one atomic step, so every opening and every closing is reported exactly once, on the thread that caused it.
class CConditionGate {
public:
    // The owner is asked whether it runs in radio-gateway mode at construction and whenever the third condition is
    // to be cleared; it hears every new state through StartRecording (it starts or stops voice activation).
    explicit CConditionGate(CClient* owner);

    bool IsOpen() const;

    void SetCondition1(bool value);
    void SetCondition2(bool value);
    // A request to clear it is ignored in radio-gateway mode.
    void SetCondition3(bool value);
    void SetCondition4(bool value);

private:
    void Set(unsigned bit, bool value);

    CClient* m_owner;
    std::atomic<unsigned> m_conditions;
};
