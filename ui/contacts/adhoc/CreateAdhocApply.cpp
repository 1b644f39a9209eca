#include <utility>

#include "client/CClient.h"
#include "commands/CNetworkAdHocCreate.h"
#include "commands/CNetworkAdHocInviteUsers.h"
#include "commands/CNetworkAdHocRename.h"
#include "contacts/CAdHoc.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "history/HistoryServices.h"
#include "net/IConsequence.h"
#include "platform/kernel/Sync.h"
#include "ui/contacts/adhoc/CCreateAdhocSetupPage.h"
#include "ui/contacts/adhoc/CCreateAdhocTimerPage.h"
#include "ui/kit/wizards/WindowTexts.h"

using namespace plat;

namespace WIZARDS {
namespace {

constexpr DWORD kRepaintPauseMs = 50;
constexpr int kNotPosted = 8;

}  // namespace

// The page stays; the wizard moves itself to the waiting page and on to a result page once the jobs reported.
int CCreateAdhocSetupPage::OnWizardNext() {
    const std::wstring name = ReadName();
    GetFrame()->SetCurrentPage(kTimerPage);
    Invalidate();
    UpdateWindow();
    Sleep(kRepaintPauseMs);
    Apply(name);
    return -1;
}

std::wstring CCreateAdhocSetupPage::ReadName() const {
    std::wstring name = GetDlgItemTextString(m_hWnd, kName);
    if (name.size() > kNameLimit) {
        name.resize(kNameLimit);
    }
    return name;
}

// The signed-in user's own entry, and the participants once some were added.
std::vector<std::shared_ptr<BUDDY_::CItem>> CCreateAdhocSetupPage::InvitedUsers() const {
    std::vector<std::shared_ptr<BUDDY_::CItem>> users;
    const auto list = m_client.GetBuddyList();
    if (auto own = list ? list->GetOwnItem() : nullptr) {
        users.push_back(std::move(own));
    }
    if (m_participantsAdded) {
        const auto& participants = m_picks->GetParticipants();
        users.insert(users.end(), participants.begin(), participants.end());
    }
    return users;
}

// The jobs of the picks, each made with its completion: a new conversation is created; an existing one is renamed
// when its name changed and then joined by the added participants.
std::vector<CCreateAdhocSetupPage::JobMaker> CCreateAdhocSetupPage::Jobs(const std::wstring& name) const {
    const auto users = InvitedUsers();
    CClient* const client = &m_client;
    std::vector<JobMaker> jobs;
    if (!m_conversation) {
        jobs.push_back([client, users, name](std::unique_ptr<IConsequence> completion) {
            commands::Services services;
            history::WireCommandsHistory(services, [client] { return client->GetHistoryManager(); });
            return std::make_shared<CNetworkAdHocCreate>(client, users, name, std::move(services),
                                                         std::move(completion));
        });
        return jobs;
    }
    if (m_nameChanged) {
        jobs.push_back([client, conversation = m_conversation, name](std::unique_ptr<IConsequence> completion) {
            return std::make_shared<CNetworkAdHocRename>(client, conversation, name, std::move(completion));
        });
    }
    if (m_participantsAdded) {
        jobs.push_back([client, conversation = m_conversation, users](std::unique_ptr<IConsequence> completion) {
            return std::make_shared<CNetworkAdHocInviteUsers>(client, conversation, users, std::move(completion));
        });
    }
    return jobs;
}

// A rename before an invitation reports too, so that the result page tells of both. A job the runner refuses would
// never report: the failure page shows at once.
void CCreateAdhocSetupPage::Apply(const std::wstring& name) {
    const auto jobs = Jobs(name);
    auto completions = m_timer.Expect(static_cast<int>(jobs.size()));
    bool posted = !jobs.empty() && completions.size() == jobs.size();
    for (std::size_t job = 0; posted && job < jobs.size(); ++job) {
        posted = m_client.PostNetworkJob(jobs[job](std::move(completions[job])));
    }
    if (!posted) {
        m_timer.ShowResult(kNotPosted);
    }
}

}  // namespace WIZARDS
