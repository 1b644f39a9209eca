#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/contacts/adhoc/AdhocPicks.h"
#include "ui/contacts/adhoc/CListViewHostAux.h"
#include "ui/contacts/lists/CSimpleContactList.h"
#include "ui/kit/rows/CContactDrawingSimple.h"
#include "ui/kit/wizards/CPropPage.h"

class CClient;
class CNetworkJob;
class IConsequence;

namespace WIZARDS {

class CCreateAdhocTimerPage;

// The ad-hoc wizard's first page: all contacts that may be invited on the left (list 1472), the conversation's
// participants on the right (list 1471), "»" (1247) moving the selected contacts across, and the conversation's name
// (1061). Next, offered once the name was changed or someone was added, posts the jobs that create the conversation
// or rename it and invite the added participants, and moves the wizard to the waiting page. Used on the UI thread.
class CCreateAdhocSetupPage : public CPropPage<464, CCreateAdhocSetupPage> {
public:
    enum Control {
        kAllContacts = 1472,
        kParticipants = 1471,
        kAdd = 1247,
        kName = 1061,
        kAllLabel = 1474,
        kParticipantsLabel = 1473,
        kNameLabel = 1152,
    };
    static constexpr plat::UINT kRefresh = plat::WM_USER + 256;
    static constexpr std::size_t kNameLimit = 258;
    enum Page { kTimerPage = 1 };

    // `conversation` is null for a new conversation.
    CCreateAdhocSetupPage(CClient& client, std::shared_ptr<BUDDY_::CAdHoc> conversation, CCreateAdhocTimerPage& timer);
    ~CCreateAdhocSetupPage() override;

    bool ProcessWindowMessage(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                              plat::LRESULT& result, plat::DWORD mapId) override;

    // The snapshot list 1471 (`participants`) or list 1472 shows; empty before the page's initialisation.
    const AdhocPicks::Snapshot& SnapshotOf(bool participants) const;
    bool IsNameChanged() const { return m_nameChanged; }
    bool AreParticipantsAdded() const { return m_participantsAdded; }

    bool OnSetActive();
    int OnWizardNext();
    plat::HWND OnQueryInitialFocus(plat::HWND);

private:
    plat::LRESULT OnInitDialog(plat::UINT, plat::WPARAM, plat::LPARAM, bool& handled);
    plat::LRESULT OnRefresh(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnMeasureItem(plat::UINT, plat::WPARAM, plat::LPARAM lParam, bool& handled);
    plat::LRESULT OnDrawItem(plat::UINT, plat::WPARAM, plat::LPARAM lParam, bool& handled);
    plat::LRESULT OnAdd(plat::WORD, plat::WORD, plat::HWND, bool&);
    plat::LRESULT OnNameChanged(plat::WORD, plat::WORD, plat::HWND, bool&);

    void SetUpList(CSimpleContactList& list, int id, const std::shared_ptr<CListViewHostAux>& host);
    void RefreshList(CSimpleContactList& list, int id, const AdhocPicks::Snapshot& snapshot);
    void UpdateNext();

    // Applying (CreateAdhocApply.cpp): the jobs of the picks, posted with the waiting page's completions.
    std::wstring ReadName() const;
    using JobMaker = std::function<std::shared_ptr<CNetworkJob>(std::unique_ptr<IConsequence>)>;
    std::vector<std::shared_ptr<BUDDY_::CItem>> InvitedUsers() const;
    std::vector<JobMaker> Jobs(const std::wstring& name) const;
    void Apply(const std::wstring& name);

    CClient& m_client;
    const std::shared_ptr<BUDDY_::CAdHoc> m_conversation;
    CCreateAdhocTimerPage& m_timer;
    const bool m_existing;
    bool m_nameChanged = false;
    bool m_participantsAdded = false;
    std::optional<AdhocPicks> m_picks;
    CContactDrawingSimple m_drawing;
    std::shared_ptr<CListViewHostAux> m_allHost;
    std::shared_ptr<CListViewHostAux> m_participantsHost;
    CSimpleContactList m_allList;
    CSimpleContactList m_participantsList;
};

}  // namespace WIZARDS
