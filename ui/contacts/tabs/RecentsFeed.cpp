/*
 * Each override lets the base class update the copy first and then posts the tab's handler to the
 * UI thread, so the handler finds the change already in the copy.
 */
#include "ui/contacts/tabs/RecentsFeed.h"

#include <cstdint>
#include <utility>

#include "ui/kit/thread/UiThread.h"

namespace contactsui {

namespace {

// The address keeps the keys of two live feeds apart, so that a call waiting for one does not
// stand in for the other's.
std::string KeyOf(const char* what, const void* feed) {
    return std::string(what) + std::to_string(reinterpret_cast<std::uintptr_t>(feed));
}

}  // namespace

RecentsFeed::RecentsFeed(kit::UiThread& ui, Handlers handlers)
    : m_ui(ui),
      m_handlers(std::move(handlers)),
      m_changeKey(KeyOf("recents-changed-", this)),
      m_countKey(KeyOf("recents-unanswered-", this)) {}

void RecentsFeed::OnRecentChanged(const std::shared_ptr<CRecentItem>& entry) {
    CRecentSimpleSnapshot::OnRecentChanged(entry);
    HandChange();
}

void RecentsFeed::OnRecentAdded(const std::shared_ptr<CRecentItem>& entry) {
    CRecentSimpleSnapshot::OnRecentAdded(entry);
    HandChange();
}

void RecentsFeed::OnRecentsReset() {
    CRecentSimpleSnapshot::OnRecentsReset();
    HandChange();
}

void RecentsFeed::OnUnansweredCount(int count) {
    CRecentSimpleSnapshot::OnUnansweredCount(count);
    if (m_handlers.unanswered) {
        // Handler and count are copied into the call, which therefore does not touch the feed when
        // it runs.
        m_ui.PostFor(m_handlers.window, m_countKey, [handler = m_handlers.unanswered, count] { handler(count); });
    }
}

std::wstring RecentsFeed::GetEntryText(const std::shared_ptr<CRecentItem>& entry) {
    return m_handlers.entryText && entry ? m_handlers.entryText(entry) : std::wstring();
}

void RecentsFeed::HandChange() {
    if (m_handlers.changed) {
        m_ui.PostFor(m_handlers.window, m_changeKey, m_handlers.changed);
    }
}

}  // namespace contactsui
