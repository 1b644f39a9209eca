/*
 * Sets up a client node on a running link, pushes commands to it and records what the node asks of
 * its neighbours. The constructor first fills the contact list and the client's prepared answers,
 * then starts the link with the node as its subscriber, and connects the pipe last. After that,
 * Deliver pushes a command and waits until it is handled, and NeighbourCalls reads what the
 * callbacks noted.
 */
#include "tests/session/PushedCommandTest.h"

#include <algorithm>

#include "foundation/vocabulary/TextConvert.h"
#include "net/CRsa.h"
#include "tests/contacts/QuietBuddyListServices.h"
#include "tests/support/TestKeys.h"

namespace test {

// The order of the members matters: the list must exist before the buddies and the channel made
// from it. Neighbours() runs before m_mutex and m_calls are constructed, so its callbacks may be
// called only after the initialisers are done.
PushedCommandTest::PushedCommandTest()
    : m_dispatchKey(SharedKeyPair(2048)),
      m_ownKey(SharedKeyPair(1024)),
      m_registeredKey(SharedKeyPair(512)),
      m_pushes("dispatch", m_dispatchKey),
      m_list(std::make_shared<BUDDY_::CBuddyList>(&m_client, QuietBuddyListServices())),
      m_bob(m_list->NewBuddy(L"bob")),
      m_news(std::make_shared<BUDDY_::CChannel>(L"news", 1, m_list->GetModelLockPtr())),
      m_dispatch(m_list->NewBuddy(L"dispatch")),
      m_node(&m_client, Neighbours()) {
    m_list->Reset(true);
    m_list->AddItem(m_bob);
    m_list->AddItem(m_news);
    m_dispatch->SetPublicKey(PublicHalf(*m_dispatchKey));
    m_client.SetResult("GetBuddyList", m_list);
    // The dispatch account is not added to the list; the client's answer is what leads to it here.
    m_client.SetResult("GetDispatchAccount", std::shared_ptr<BUDDY_::CItem>(m_dispatch));
    m_client.SetResult("GetUsername", std::string("alice"));
    m_client.SetResult("GetRsa", m_ownKey);
    m_client.On("GetPublicKey", [this](const std::string& name) {
        return name == "alice" ? PublicHalf(*m_registeredKey) : std::shared_ptr<Crypt::CRsa>();
    });
    SocketServerStart start = Parameters();
    start.subscription = &m_node;
    m_link = m_node.GetDispatcher();
    // EXPECT, since an ASSERT cannot be used in a constructor; after a failed start the
    // construction goes on.
    EXPECT_TRUE(StartLink(start));
    ConnectPipe();
}

PushedCommandTest::~PushedCommandTest() {
    // The link must stop here, while m_node and the recorder members its callbacks use still
    // exist; the base destructor would be too late.
    StopLink();
}

CClientNode::Services PushedCommandTest::Neighbours() {
    CClientNode::Services services;
    services.requestChannelAdmins = [this](const auto& channel) { Note("admins", channel); };
    services.requestChannelEmergencies = [this](const auto& channel) { Note("emergencies", channel); };
    services.killMessageOutFor = [this](const auto& item) { Note("kill", item); };
    services.cancelOutTunnel = [this](const auto& contact) { Note("cancelOut", contact); };
    services.removeInTunnel = [this](const auto& contact) { Note("removeIn", contact); };
    return services;
}

void PushedCommandTest::Note(const std::string& call, const std::shared_ptr<BUDDY_::CItem>& item) {
    std::lock_guard lock(m_mutex);
    m_calls.push_back(call + ":" + WideToUtf8(item->GetName()));
}

std::vector<std::string> PushedCommandTest::NeighbourCalls() const {
    std::lock_guard lock(m_mutex);
    return m_calls;
}

// Compares whole entries, so "kill:bob" is counted but a bare "kill" is not. It counts in a copy,
// without holding the lock.
std::size_t PushedCommandTest::NeighbourCalls(const std::string& call) const {
    const auto calls = NeighbourCalls();
    return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), call));
}

std::string PushedCommandTest::Deliver(const PushedCommand& command) {
    // The growing number makes each marker new, so the log line of an earlier call cannot end the
    // wait. The blank after the marker in the expected line keeps "marker1" from matching
    // "marker10".
    const std::string marker = "marker" + std::to_string(++m_markers);
    const std::string cid = m_service.PushOnPipe(command);
    m_service.PushOnPipe(m_pushes.Command(marker));
    const std::wstring received = L"Received " + Utf8ToWide(marker) + L" ";
    EXPECT_TRUE(CycleUntil([&] { return Logged(received) == 1; }));
    return cid;
}

}  // namespace test
