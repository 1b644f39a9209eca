#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "contacts/CChannel.h"

namespace BUDDY_ {

// A group of contacts made from the contacts' tags: its members are the contacts that carry its name as a tag.
// Members are held weakly, so a contact that leaves the list leaves its groups by expiring.
class CGroup : public CChannel {
public:
    CGroup(std::wstring name, ModelLock lock);

    int GetStatus() const override;
    // Members that are online, busy, away or on headphones.
    int GetOnlineCount() const override;
    bool IsContactItem() const override { return false; }
    bool IsGroup() const override { return true; }
    void CheckPresenceTimeout(bool&) override {}
    int GetSortRank() const override { return 0; }
    void UpdateKey() override;
    bool IsProfileOlderThan(std::int32_t) const override { return false; }
    // Groups live in the list only through their members' tags.
    bool WriteJson(std::string&, bool, bool) const override { return false; }
    void ReadProfileJson(const Json::Value&) override {}
    // The smallest rank of the group and its members.
    std::uint32_t GetCr() const override;

    // Drops members that expired or lost the group's tag; answers whether none is left.
    virtual bool IsEmpty();
    virtual void AddMember(const std::shared_ptr<CItem>& item);
    // Takes the group's tag from a member that carries it (which takes it out of the group); answers IsEmpty.
    virtual bool RemoveMember(const std::shared_ptr<CItem>& item);

    bool HasMember(const std::shared_ptr<CItem>& item) const;
    std::vector<std::shared_ptr<CItem>> GetMembers() const;
    // Members held, live or not.
    std::size_t GetMemberCount() const;
    void ClearMembers();

protected:
    CGroup(std::wstring name, ModelLock lock, KeyMaker makeKey);

    // Appends the member unless it is one already; returns whether it did.
    bool AddMemberOnce(const std::shared_ptr<CItem>& item);
    void EraseMember(const std::shared_ptr<CItem>& item);
    // Puts the items, in their order and each once, before the live member that stands at `position` of the
    // present order (GetMembers; at the end from the live count on), taking them from wherever they stood; in one step
    // under the model lock, so that no reader sees an item twice or missing.
    void PlaceMembers(const std::vector<std::shared_ptr<CItem>>& items, std::size_t position);
    bool HasNoMembers() const;
    int CountLiveMembers(const std::function<bool(int statusCode)>& counts) const;

private:
    std::vector<std::weak_ptr<CItem>> m_members;
};

}  // namespace BUDDY_
