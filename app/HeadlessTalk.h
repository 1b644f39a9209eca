#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "app/controller/ClientViews.h"
#include "platform/ui/Messages.h"

class CClient;

// The talk path of the client without windows. With no contacts window to press, the presses that voice
// activation, a radio's receive line, a HID button or the supernode's talk-over make go to the voice-activation
// recipients, the items whose keys the settings keep.
//
// Threads: presses and the transmit indicator come on any thread (the capture thread, a radio's receive worker, the
// link's receiving thread) and are posted to the frame's window; the transmission starts and ends on the UI thread.
class HeadlessTalk : public controller::ClientViews {
public:
    // The main window's transmission switch: wParam 255 starts, 0 stops.
    static constexpr plat::UINT kTransmissionSwitch = plat::WM_USER + 0x14;
    // A press (wParam 1) or release (0) of the talk button there is none of.
    static constexpr plat::UINT kTalkPress = plat::WM_APP + 3;
    static constexpr plat::WPARAM kSwitchOn = 255;

    explicit HeadlessTalk(CClient& client);

    // The window the presses are posted to; null drops them. Set on the UI thread.
    void SetWindow(plat::HWND window) { m_window = window; }

    bool PressTalkOnActivePage(bool press) override;
    bool SetTransmitIndicator(bool on) override;

    // On the UI thread, from the frame's window procedure.
    void OnTransmissionSwitch(bool start);
    // A press while a transmission runs changes nothing; a release ends the transmission a press started.
    void OnTalkPress(bool press);
    // A key that tells presses only, as a HID button does: each press starts talking or ends what it started.
    void ToggleTalk();

private:
    std::vector<std::shared_ptr<BUDDY_::CItem>> TalkTargets();
    bool Post(plat::UINT message, plat::WPARAM wParam);

    CClient& m_client;
    std::atomic<plat::HWND> m_window{nullptr};
    // A press started the transmission that may still run; UI thread only.
    bool m_talking = false;
};
