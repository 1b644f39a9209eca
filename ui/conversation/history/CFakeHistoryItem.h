#pragma once

#include <string>

#include "history/CHistoryItem.h"

// The history window's "Load full history" row: a record of no kind that is never stored, whose display text,
// time text and author are the row's two lines and an empty name.
class CFakeHistoryItem : public CHistoryItem {
public:
    CFakeHistoryItem(std::wstring line1, std::wstring line2);

    void CollectParticipants(history::ParticipantCollector& participants) const override;
    void BindInsert(Kompex::SQLiteStatement& statement) const override;
    void LoadFromRow(const Kompex::SQLiteStatement& row) override;
    DataRange GetDataRange() const override;
    std::wstring GetTitle(const ContactNames& names) const override;
    std::wstring GetAuthorName() const override;
    std::wstring GetAuthorDisplayName() const override;
    const std::wstring& GetContactName() const override;
    const std::wstring& GetContactDisplayName() const override;
    std::wstring GetDisplayText(const CucooClock& clock, bool withDate, bool withBody) const override;
    bool IsChannel() const override;
    std::string GetContactId() const override;
    void ResolveContact(BUDDY_::CBuddyListSnapshot& contacts) override;
    const std::string& GetCodec() const override;

private:
    const std::wstring m_line1;
    const std::wstring m_line2;
    const std::wstring m_empty;
};
