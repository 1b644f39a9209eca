/*
 * Runs one exchange of a session job against a local supernode with a scripted controller, so that
 * a test can read its outcome and the requests that arrived. The constructor scripts the client's
 * answers first: key lookups go through a real CPublicKeyQuery, and the dispatch account that the
 * session sets is stored in m_dispatchAccount and handed back on the next get. That member is
 * reached from the layer thread and from the test thread, so m_mutex guards it.
 */
#include "tests/session/SupernodeExchangeTest.h"

#include "contacts/CItem.h"
#include "foundation/vocabulary/TextConvert.h"
#include "session/CNetworkLocationSendInt.h"
#include "session/CPublicKeyQuery.h"
#include "tests/contacts/QuietBuddyListServices.h"

namespace test {

SupernodeExchangeTest::SupernodeExchangeTest()
    : m_list(std::make_shared<BUDDY_::CBuddyList>(&m_client, QuietBuddyListServices())) {
    m_list->Reset(true);
    m_client.SetResult("GetBuddyList", m_list);
    m_client.SetResult("GetClientFeatureFlags", 0x8000);
    m_client.On("GetNetworkPublicKey", [this](const std::string& network, const std::string& userName) {
        return CPublicKeyQuery(&m_client).GetByUserName(userName, network);
    });
    m_client.On("GetDispatchAccount", [this] {
        std::lock_guard lock(m_mutex);
        return m_dispatchAccount;
    });
    m_client.On("SetDispatchAccount", [this](const std::shared_ptr<BUDDY_::CItem>& account, int) {
        std::lock_guard lock(m_mutex);
        m_dispatchAccount = account;
        return 0;
    });
    m_service.Host().SetBodyKey(m_login.config.KeyOf("dispatch"));
}

SupernodeExchangeTest::Outcome SupernodeExchangeTest::Exchange(SupernodeJobKind kind, const CNetworkLocation& location,
                                                               bool sparePipe, const std::string& body) {
    // The lambda holds this function's arguments by reference, so the function must not return
    // before get() has collected the outcome.
    auto call = CallOnLayerThread([&] {
        Outcome outcome;
        outcome.result = CNetworkLocationSendInt(&m_client, m_link, kind)
                             .Exchange(location, body, sparePipe, outcome.success, outcome.error);
        return outcome;
    });
    EXPECT_TRUE(WaitForLink([&] { return call.IsReady(); }));
    return call.get();
}

std::string SupernodeExchangeTest::DispatchAccountName() {
    std::lock_guard lock(m_mutex);
    return m_dispatchAccount ? WideToUtf8(m_dispatchAccount->GetName()) : std::string();
}

std::vector<ServiceMessage> SupernodeExchangeTest::Requests(const std::string& command) const {
    return WithCommand(m_service.Received(), command);
}

}  // namespace test
