#pragma once

#include "contacts/CItem.h"

namespace BUDDY_ {

// The probe of a search: an item that stands for a name of one kind, so that it can be compared with the items
// of the list and carries the key that kind of item would have.
class CContactSearch : public CItem {
public:
    explicit CContactSearch(ModelLock lock);

    // Sets the text and its kind, and computes the key of that name for that kind.
    void SetText(std::wstring text, bool isChannel, bool isGroup);

    std::wstring GetDisplayName() const override;
    int GetStatus() const override { return 0; }
    int GetDeviceImage() const override { return 0; }
    bool IsAvailable() const override { return true; }
    int GetOnlineCount() const override { return 0; }
    bool IsContactItem() const override;
    bool IsMultiUser() const override;
    bool IsGroup() const override;
    bool IsEchoContact() const override { return false; }
    bool IsNotAdHoc() const override { return true; }
    void CheckPresenceTimeout(bool&) override {}
    int GetSortRank() const override { return 101; }
    bool IsModified() const override { return false; }
    void ClearModified() override {}
    bool WriteJson(std::string&, bool, bool) const override { return false; }

private:
    std::wstring m_text;
    bool m_isChannel = false;
    bool m_isGroup = false;
};

}  // namespace BUDDY_
