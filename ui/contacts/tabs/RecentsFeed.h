#pragma once

#include <functional>
#include <memory>
#include <string>

#include "history/CRecentSimpleSnapshot.h"
#include "platform/ui/Messages.h"

namespace kit {
class UiThread;
}

namespace contactsui {

// The recents tab's copy of the recents. The store tells it of changes on the history worker, under its listener
// lock: each change is handed to the tab on the UI thread through the dispatcher, one call waiting at a time, and the
// unanswered count likewise, the latest count replacing one not yet handed on. The search matches what the tab shows
// of an entry, which the tab supplies (Publish runs on the UI thread only).
class RecentsFeed : public CRecentSimpleSnapshot {
public:
    using EntryText = std::function<std::wstring(const std::shared_ptr<CRecentItem>&)>;
    // On the UI thread, and only while `window` exists.
    struct Handlers {
        plat::HWND window = nullptr;
        std::function<void()> changed;
        std::function<void(int count)> unanswered;
        EntryText entryText;
    };

    // The handlers are fixed before the feed is ever registered with a store.
    RecentsFeed(kit::UiThread& ui, Handlers handlers);

    void OnRecentChanged(const std::shared_ptr<CRecentItem>& entry) override;
    void OnRecentAdded(const std::shared_ptr<CRecentItem>& entry) override;
    void OnRecentsReset() override;
    void OnUnansweredCount(int count) override;
    std::wstring GetEntryText(const std::shared_ptr<CRecentItem>& entry) override;

private:
    void HandChange();

    kit::UiThread& m_ui;
    const Handlers m_handlers;
    const std::string m_changeKey;
    const std::string m_countKey;
};

}  // namespace contactsui
