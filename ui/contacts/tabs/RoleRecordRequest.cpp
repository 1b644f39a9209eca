/*
 * Wraps a network job for a channel's administrators in a callable, with an adapter that passes
 * the job's result code to the caller's function.
 */
#include "ui/contacts/tabs/RoleRecordRequest.h"

#include "client/CClient.h"
#include "commands/CNetworkChannelGetAdmins.h"
#include "commands/CNetworkLSCommand.h"
#include "net/IConsequence.h"

namespace contactsui {

namespace {

class Told : public IConsequence {
public:
    explicit Told(std::function<void(int)> done) : m_done(std::move(done)) {}
    void Invoke(const std::shared_ptr<CNetworkJob>&, int code) override { m_done(code); }

private:
    const std::function<void(int)> m_done;
};

}  // namespace

CContactsTabDlg::RoleRecordRequest MakeRoleRecordRequest(CClient& client) {
    // The client is held by reference and must outlive the returned request; the channel and
    // callback come anew with each call.
    return [&client](const std::shared_ptr<BUDDY_::CChannel>& channel, std::function<void(int)> done) {
        return client.PostNetworkJob(commands::MakeLoadServerPoster<CNetworkChannelGetAdmins>(
            CNetworkLSCommandArg(&client, channel), std::make_unique<Told>(std::move(done))));
    };
}

}  // namespace contactsui
