#pragma once

#include <memory>
#include <string>

#include "history/CHistoryItem.h"

namespace LNG {
class CSection;
}

// An event of a channel or group conversation (a moderator's action on a user, an emergency's start or end, an
// invitation), shown as a sentence from the localised texts. Never written as JSON; born read and never changed
// but for its expiry.
class CHistoryChannelMgmt : public CHistoryItem {
public:
    // An empty item to be read from a store.
    CHistoryChannelMgmt();
    // An event of `channel` made now: `onBehalf` did `action` to `target` (an empty `onBehalf` is the user).
    CHistoryChannelMgmt(const BUDDY_::CItem& channel, std::wstring target, std::wstring onBehalf, int action);

    void CollectParticipants(history::ParticipantCollector& participants) const override;
    // False: the event has no JSON form.
    bool ToJson(foundation::JsonObjectWriter& object, CHistoryDataStorage* payloadFile) override;
    void BindInsert(Kompex::SQLiteStatement& statement) const override;
    void LoadFromRow(const Kompex::SQLiteStatement& row) override;
    bool FromJson(const Json::Value& object) override;
    bool IsEmpty() const override;
    bool IsRead() const override;
    bool MatchesText(const std::wstring& text, const ContactNames& names) const override;
    bool BelongsTo(const std::shared_ptr<BUDDY_::CItem>& contact) const override;
    DataRange GetDataRange() const override;
    std::wstring GetTitle(const ContactNames& names) const override;
    std::wstring GetAuthorName() const override;
    std::wstring GetAuthorDisplayName() const override;
    const std::wstring& GetContactName() const override;
    const std::wstring& GetContactDisplayName() const override;
    // The date (with `withDate`) and a blank, the action's sentence (with `withBody`) naming the target and who
    // acted, and a period "(for ...)" in place of the sentence's last full stop.
    std::wstring GetDisplayText(const CucooClock& clock, bool withDate, bool withBody) const override;
    bool IsChannelEvent() const override;
    bool IsChannel() const override;
    std::string GetContactId() const override;
    void ResolveContact(BUDDY_::CBuddyListSnapshot& contacts) override;
    const std::string& GetCodec() const override;

    // The sentences of the actions from the localisation's "history" section, for every event of the process.
    static void LoadActionTexts(LNG::CSection& historySection);
    // Actions above 12 are emergency and conversation events.
    static bool IsEmergencyOrConversationEvent(int action) { return action > 12; }

    void SetExpiry(plat::FILETIME expire, int period);
    int GetAction() const { return m_action; }
    const std::wstring& GetTarget() const { return m_target; }
    const std::wstring& GetOnBehalf() const { return m_onBehalf; }
    plat::FILETIME GetExpire() const { return m_expire; }
    int GetPeriod() const { return m_period; }

private:
    std::wstring Sentence() const;

    std::string m_channelId;
    std::wstring m_channelName;
    std::wstring m_onBehalf;
    std::wstring m_target;
    std::wstring m_targetDisplayName;
    plat::FILETIME m_expire;
    int m_period = 0;
    int m_action = 0;
};
