/*
 * Requests profiles in one message and spreads the reply over the items asked for. The constructor
 * sorts the items by name into m_contacts and m_channels and builds the body from them; these maps
 * later serve to find the item for each returned profile. Step polls the engine, which goes
 * through Connect, Send and OnReply. A reply passes from ReadReply to ApplyAll and on to Apply,
 * which also starts the thumbnail download or clears the cached picture.
 */
#include "commands/CNetworkProfileGet.h"

#include "client/CClient.h"
#include "commands/CNetworkProfileAcquireData.h"
#include "commands/CommandEnvelope.h"
#include "commands/RequestEncipher.h"
#include "commands/StatusReply.h"
#include "contacts/CBuddy.h"
#include "contacts/CImageCache.h"
#include "foundation/ClientLog.h"
#include "foundation/vocabulary/CaseFold.h"
#include "foundation/vocabulary/JsonObjectWriter.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CNetworkSerialDispatcher.h"
#include "net/CPacketWriter.h"
#include "net/CServers.h"
#include "net/CTcpConnectionWin32.h"
#include "net/ParseBuffer.h"
#include "net/ParseLocation.h"
#include "session/EnvelopeBytes.h"
#include "session/JsonTextArray.h"

namespace {

constexpr std::uint32_t kReplyTimeMs = 30000;
constexpr int kFailed = 1;
constexpr int kNoKey = 7;

std::vector<std::string> NamesOf(const std::map<std::string, std::shared_ptr<BUDDY_::CBuddy>>& items) {
    std::vector<std::string> names;
    for (const auto& [name, item] : items) {
        names.push_back(name);
    }
    return names;
}

// A group without items is left out of the body, so a request for contacts alone has "users" but
// no "channels".
std::string MetadataBody(const std::map<std::string, std::shared_ptr<BUDDY_::CBuddy>>& contacts,
                         const std::map<std::string, std::shared_ptr<BUDDY_::CBuddy>>& channels) {
    foundation::JsonObjectWriter body;
    body.AddText("command", "get_metadata");
    if (!contacts.empty()) {
        body.AddRaw("users", session::JsonTextArray(NamesOf(contacts)));
    }
    if (!channels.empty()) {
        body.AddRaw("channels", session::JsonTextArray(NamesOf(channels)));
    }
    return body.Text();
}

}  // namespace

CNetworkProfileGet::CNetworkProfileGet(CClient* client, const std::vector<std::shared_ptr<BUDDY_::CItem>>& items,
                                       commands::Services services, std::unique_ptr<IConsequence> callback)
    : CNetworkJobWithCB(std::move(callback)),
      CAsyncNetworkMessage(client, L"NetworkProfileGet", kReplyTimeMs),
      m_client(client),
      m_services(std::move(services)),
      m_body([&] {
          // This initializer fills the two maps as well as making the body. It relies on
          // m_contacts and m_channels being declared before m_body: members are constructed in
          // that order, and the maps must exist by the time it runs.
          for (const auto& item : items) {
              // The cast gives null for an item that is no CBuddy, which drops it. Of two items
              // with the same name in a group, the later one replaces the earlier, so a name is
              // asked for once.
              if (auto profiled = std::dynamic_pointer_cast<BUDDY_::CBuddy>(item)) {
                  (item->IsMultiUser() ? m_channels : m_contacts)[WideToUtf8(item->GetName())] = std::move(profiled);
              }
          }
          return MetadataBody(m_contacts, m_channels);
      }()) {}

CNetworkProfileGet::~CNetworkProfileGet() = default;

void CNetworkProfileGet::Step() {
    if (!IsDone()) {
        Poll();
    }
}

// One connection for the request's life; every call goes on with its connect.
ConnectionResult CNetworkProfileGet::Connect() {
    if (!m_connection) {
        const auto servers = m_client->GetServers();
        // On failure here m_connection stays null, so a further call would read the configured
        // address again.
        if (!servers || !ParseLocation(m_location, servers->GetProfilesAddress(), m_client->GetLog()) ||
            !m_location.IsUsable()) {
            return ConnectionResult::UnknownServerError;
        }
        m_location.tcp = true;
        m_connection = std::make_shared<CTcpConnectionWin32>(m_client, m_client->IsTlsAllowed());
    }
    const ConnectionResult result = m_connection->ConnectAsync(&m_location);
    // The engine is given the connection just on success; any other result, such as a connect
    // still under way, is returned to it as it is.
    if (result == ConnectionResult::Success) {
        SetConnection(m_connection);
    }
    return result;
}

void CNetworkProfileGet::Send(const std::shared_ptr<CConnection>& connection) {
    CPacketWriter writer("json", m_client->GetUsername(), m_client->GetNetworkName());
    writer.SetSigner(m_client->GetRsa());
    writer.SetCompress(true);
    if (!commands::EncipherForLoginServer(m_client, writer, *connection, L"NetworkProfileGet")) {
        // Finishing before SendRequest keeps the body from going out without the encryption it
        // needs.
        Finish(kNoKey);
        return;
    }
    if (!commands::SendRequest(*connection, writer, m_body)) {
        LogToClient(m_client, kLogError, L"NetworkProfileGet: cannot send the request");
        Finish(kFailed);
    }
}

void CNetworkProfileGet::OnReply(CProtocolParser& parser) {
    Json::Value parsed;
    // ReadReply runs just for a buffer that parsed; one that did not gives 1 with no item touched.
    const int code = ParseBuffer(m_client, parser, parsed) == 0 ? ReadReply(parsed) : kFailed;
    // The views are refreshed before the request counts as done, so that whoever waits for it sees them current.
    RefreshViews();
    Finish(code);
}

int CNetworkProfileGet::ReadReply(const Json::Value& reply) {
    const StatusReply status = StatusReply::Read(reply);
    if (!status.hasStatus) {
        return kFailed;
    }
    if (status.code != 0) {
        LogToClient(m_client, kLogError, L"ProfileGet failure: err msg %s", Utf8ToWide(status.status));
        return status.code;
    }
    // A group that was not asked for is ignored even if the reply contains it. A missing array
    // reads as null, which ApplyAll passes over.
    if (!m_contacts.empty()) {
        ApplyAll(reply["users"], m_contacts, "user");
    }
    if (!m_channels.empty()) {
        ApplyAll(reply["channels"], m_channels, "channel");
    }
    return 0;
}

void CNetworkProfileGet::ApplyAll(const Json::Value& elements, const ItemMap& items, const char* nameMember) {
    if (!elements.isArray()) {
        return;
    }
    for (const Json::Value& element : elements) {
        // JsonCpp does not allow a member lookup by name on a text or number, so such an element
        // is given the null value and skipped by the test below.
        const Json::Value& name = element.isObject() ? element[nameMember] : Json::Value::nullSingleton();
        if (!name.isString()) {
            continue;
        }
        // The exact match goes first because requested names may differ in case alone. With "Ann"
        // and "ann" requested, a reply for "ann" finds "ann", while one for "ANN" takes the first
        // in map order, "Ann".
        auto found = items.find(name.asString());
        if (found == items.end()) {
            found = std::find_if(items.begin(), items.end(),
                                 [&](const auto& entry) { return IsEqualNoCaseA(entry.first, name.asString()); });
        }
        if (found != items.end()) {
            Apply(*found->second, found->second, element);
        }
    }
}

// A profile's thumbnail key names the picture to show; without one, the picture shown before goes.
void CNetworkProfileGet::Apply(BUDDY_::CBuddy& item, const std::shared_ptr<BUDDY_::CBuddy>& shared,
                               const Json::Value& element) {
    // The profile is read first, so the thumbnail key tested below is the one the item holds
    // afterwards.
    item.ReadProfileJson(element);
    if (!item.GetPictureThumbnailKey().empty()) {
        // Without a serial dispatcher nothing is downloaded, and the cached picture stays.
        if (const auto runner = m_client->GetSerialDispatcher()) {
            runner->AddJob(CNetworkProfileAcquireData::Make(
                m_client, shared, false, m_services,
                [client = m_client](int result, const std::shared_ptr<CNetworkJob>& job) {
                    client->DownloadPicture(result, job);
                }));
        }
    } else if (const auto cache = m_client->GetImageCache()) {
        cache->Remove(item.GetKey());
    }
}

void CNetworkProfileGet::RefreshViews() {
    std::shared_ptr<BUDDY_::CItem> one;
    // One contact and no channel, or the reverse, names that item. One of each makes 2, so `one`
    // stays null and the refresh is not limited to an item.
    if (m_contacts.size() + m_channels.size() == 1) {
        one = m_contacts.empty() ? m_channels.begin()->second : m_contacts.begin()->second;
    }
    m_client->RefreshItemViews(one);
}

void CNetworkProfileGet::OnFinished(ConnectionResult) {
    if (const auto servers = m_client->GetServers()) {
        // The servers hear of the failure before Finish, so whoever acts on the result finds it
        // already noted.
        servers->OnProfileServiceFailure(m_client);
    }
    Finish(kFailed);
}
