#pragma once

namespace shell {

// The wait after the sound devices changed: the devices are chosen again only once nothing changed for three ticks,
// so that a card that comes with several devices and jacks, each told on its own, is switched to once.
class DeviceSettle {
public:
    static constexpr int kTicks = 3;

    // A device came, went or changed its state: the wait starts again.
    void OnChanged() { m_countdown = kTicks; }
    // The one-second tick; true at the tick that ends the wait.
    bool Tick();

private:
    int m_countdown = 0;
};

}  // namespace shell
