#include "app/controller/CClientCore.h"
#include "commands/CNetworkBuddyListSend.h"
#include "commands/CNetworkLSCommand.h"
#include "contacts/CBuddyList.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CBindConsequence.h"
#include "session/CNetworkResubscribe.h"

// The contact list's results from the session: the list that came, a failure to get it, and its store at the load
// servers. Called on the job runners' threads and on the logon's thread.
namespace controller {

void CClientCore::OnBuddyListSendFailed(int code, const std::string& text) {
    if (code != 0) {
        Log(&m_logger, 2, L"Failed to send contact list ( %d / %s )", code, Utf8ToWide(text));
    }
}

void CClientCore::OnContactListResult(int code, const std::string& text) {
    if (m_workerStop) {
        return;
    }
    if (code != 0) {
        Log(&m_logger, 2, L"Failed to get contact list (%s)", Utf8ToWide(text));
        if (m_session.state == SessionState::SigningIn) {
            SignInFailed(code, text);
            return;
        }
        RefreshContactViews();
        return;
    }
    RefreshContactViews();
    if (GetProtocolVersion() == 1) {
        PostNetworkJob(std::make_shared<CNetworkResubscribe>(this));
    }
    m_session.signInStatus.Remember(GetStatusCode());
}

// The text replaces what every item held with the flag off, and updates the items it names with the flag on.
void CClientCore::OnBuddyListReceived(const std::string& data, bool full) {
    if (data.empty()) {
        return;
    }
    const auto& list = m_contacts.buddyList;
    bool manager = false;
    BUDDY_::CBuddyList::Items added;
    BUDDY_::CBuddyList::Items removed;
    if (!list->ReadListJson(data, manager, !full, added, removed)) {
        Log(&m_logger, 2, L"Invalid buddylist data (%d chars)", static_cast<int>(data.size()));
        OnContactListResult(32, "Invalid buddylist data");
        return;
    }
    SetNoPresence(manager);
    ApplyListPolicy();
}

void CClientCore::SendContactList() {
    const auto& list = m_contacts.buddyList;
    std::string text;
    if (!list->WriteCacheJson(text, false, list->IsSettingsFlagSet())) {
        return;
    }
    const CNetworkBuddyListSendArgs args(this, std::make_shared<const std::string>(std::move(text)));
    PostNetworkJob(commands::MakeLoadServerPoster<CNetworkBuddyListSend>(
        args, std::make_unique<CBindConsequence>([this](const std::shared_ptr<CNetworkJob>& job, bool /*success*/) {
            const auto poster = std::dynamic_pointer_cast<CNetworkJobWithCB>(job);
            OnBuddyListSent(poster ? poster->GetResult() : 0);
        })));
}

// The log names the failure's code and text, so that a list the servers did not store can be told from one that
// never reached them.
void CClientCore::OnBuddyListSent(int result) {
    if (result != 0) {
        OnBuddyListSendFailed(result, WideToUtf8(GetErrorText(result)));
    }
}

}  // namespace controller
