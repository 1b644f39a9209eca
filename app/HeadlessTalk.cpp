/*
 * Starts and ends transmissions for a client without a talk button on screen. Requests are posted
 * to the window, and its thread carries them out in OnTalkPress, which keeps m_talking. The
 * targets are looked up anew for each transmission from the contact keys in the settings.
 */
#include "app/HeadlessTalk.h"

#include <algorithm>
#include <string>

#include "client/CClient.h"
#include "contacts/CBuddyList.h"
#include "contacts/CItem.h"
#include "foundation/CUserSettingsWin32.h"
#include "messaging/MessagingLog.h"
#include "platform/ui/MessageQueue.h"

using MESSAGING::LogMessaging;

HeadlessTalk::HeadlessTalk(CClient& client) : m_client(client) {}

bool HeadlessTalk::PressTalkOnActivePage(bool press) {
    return Post(kTalkPress, press ? 1 : 0);
}

bool HeadlessTalk::SetTransmitIndicator(bool on) {
    return Post(kTransmissionSwitch, on ? kSwitchOn : 0);
}

bool HeadlessTalk::Post(plat::UINT message, plat::WPARAM wParam) {
    const plat::HWND window = m_window;
    return window != nullptr && plat::PostMessage(window, message, wParam, 0);
}

void HeadlessTalk::OnTransmissionSwitch(bool start) {
    LogMessaging(&m_client, kLogInfo, L"TransmissionSwitch: %s", start ? L"start" : L"stop");
    m_client.PressTalkOnActivePage(start);
}

void HeadlessTalk::OnTalkPress(bool press) {
    if (!press) {
        if (m_talking) {
            m_talking = false;
            m_client.StopTransmit();
        }
        return;
    }
    // A press while a talk request is still pending is dropped, so that it does not begin a second
    // message.
    if (m_client.GetPendingTalkRequestCount() > 0) {
        return;
    }
    std::wstring error;
    const auto message = m_client.MessageOutBegin(TalkTargets(), nullptr, nullptr, nullptr, std::string(), error);
    m_talking = message != nullptr;
}

void HeadlessTalk::ToggleTalk() {
    // If m_talking is still set but no request is pending, the transmission has ended by itself,
    // so the press starts a new one instead of stopping nothing.
    OnTalkPress(!(m_talking && m_client.GetPendingTalkRequestCount() > 0));
}

// The keys are kept each followed by ";"; a key the contact list no longer has is passed over.
std::vector<std::shared_ptr<BUDDY_::CItem>> HeadlessTalk::TalkTargets() {
    std::vector<std::shared_ptr<BUDDY_::CItem>> targets;
    const auto settings = m_client.GetSettings();
    const auto list = m_client.GetBuddyList();
    if (!settings || !list) {
        return targets;
    }
    const std::string keys = settings->GetVoxContact();
    std::size_t start = 0;
    while (start < keys.size()) {
        // For "a;b;" the ends are 1 and 3, giving "a" and "b", and start reaches 4, the size. A
        // last key without ";" ends at the size, and an empty piece, as in ";;", is skipped.
        const std::size_t end = std::min(keys.find(';', start), keys.size());
        if (end > start) {
            if (auto item = list->FindByKey(keys.substr(start, end - start))) {
                targets.push_back(std::move(item));
            }
        }
        start = end + 1;
    }
    return targets;
}
