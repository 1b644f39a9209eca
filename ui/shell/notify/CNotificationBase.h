#pragma once

#include <memory>
#include <string>

namespace BUDDY_ {
class CItem;
}

// The desktop notification the main window holds and reuses for every message that arrives while it is not in
// front.
class CNotificationBase {
public:
    virtual ~CNotificationBase() = default;
    // May be called from any thread. `sender` counts only for a channel item; `pictureFrame` is the frame of the
    // large contact picture to show.
    virtual void Show(const std::wstring& title, const std::shared_ptr<BUDDY_::CItem>& item, const std::wstring& sender,
                      int pictureFrame) = 0;
    // After the auto-hide delay, or at once.
    virtual void Hide(bool afterDelay) = 0;
};
