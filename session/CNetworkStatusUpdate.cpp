/*
 * Sends one JSON status update to the current supernode and follows it until it is answered, sent
 * or failed. The constructor fixes the body and makes a target holding the supernode as its
 * candidate location. Each Step moves the running targets on without waiting: StepTarget steps the
 * candidates, and StepCandidate picks Send, OnSent or ReadReply by the candidate's state. Success
 * is kept in m_reached, because candidates and targets are erased once they are final.
 */
#include "session/CNetworkStatusUpdate.h"

#include <json/value.h>

#include <algorithm>

#include "client/CClient.h"
#include "contacts/vocabulary/PresenceCodes.h"
#include "foundation/CLanguageMngWin32.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/NetworkAddressText.h"
#include "foundation/vocabulary/CaseFold.h"
#include "foundation/vocabulary/JsonObjectWriter.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CDispatcher.h"
#include "net/CPacketInfo.h"
#include "net/CPacketWriter.h"
#include "net/CProtocolParser.h"
#include "net/CRsa.h"
#include "net/CUdpConnectionWin32.h"
#include "net/ParseBuffer.h"
#include "net/ReplyReading.h"
#include "platform/kernel/Sync.h"
#include "session/EnvelopeBytes.h"
#include "session/JsonTextArray.h"

namespace {

constexpr std::size_t kMaxActiveTargets = 10;
constexpr plat::DWORD kReplyTimeoutMs = 20000;
constexpr plat::DWORD kStepPauseMs = 20;
constexpr int kDesktopDevice = 1;

// An unusable supernode gives an empty list. The target then has no candidates, StepTarget
// finishes it in the first step, and the job ends without being reached.
std::vector<CNetworkLocation> CurrentSupernode(CClient* client) {
    const CNetworkLocation supernode = client->GetCurrentSupernode();
    if (!supernode.IsUsable()) {
        return {};
    }
    return {supernode};
}

std::string PlatformArray(CClient* client) {
    std::vector<std::string> platform = {DeviceCodeToText(kDesktopDevice), "windows"};
    if (client->IsGatewayMode()) {
        platform.emplace_back("radio gateway");
    }
    return session::JsonTextArray(platform);
}

std::string OwnLocationArray(CClient* client) {
    std::vector<CNetworkLocation> own;
    client->CopyOwnLocations(own);
    std::vector<std::string> texts;
    for (const CNetworkLocation& location : own) {
        texts.push_back(FormatAddress(location.address, 0, false, true));
    }
    return session::JsonTextArray(texts);
}

// Keeps the first two characters of the language name, so "english" would give "en". Without a
// language the text is empty.
std::string LanguageCode(CClient* client) {
    const auto language = client->GetLanguage();
    return language ? WideToUtf8(language->GetLanguage().substr(0, 2)) : std::string();
}

// Missing settings count as unrestricted, so the update then announces images as true.
bool ImagesRestricted(CClient* client) {
    const auto settings = client->GetSettings();
    return settings && settings->GetImagesRestricted();
}

std::string PublicKeyText(CClient* client) {
    const auto rsa = client->GetRsa();
    return rsa ? rsa->ExportPublicKey(true) : std::string();
}

}  // namespace

CNetworkStatusUpdate::CNetworkStatusUpdate(CClient* client, std::shared_ptr<CDispatcher> dispatcher,
                                           const CStatusRecord& status)
    : CNetworkStatusUpdate(client, std::move(dispatcher), status, false, true) {}

CNetworkStatusUpdate::CNetworkStatusUpdate(CClient* client, std::shared_ptr<CDispatcher> dispatcher,
                                           const CStatusRecord& status, bool withLocations, bool expectReply)
    : m_client(client),
      m_dispatcher(std::move(dispatcher)),
      m_status(status),
      m_noLocationList(!withLocations),
      m_expectReply(expectReply),
      m_senderCheck(client) {
    // The last argument is true unless the client is limited to TCP.
    m_active.emplace_back(CNetworkTarget::kRunning, nullptr, CurrentSupernode(client), !client->IsTcpOnly());
    // Assigned here and not in the initializer list: m_body is declared before m_status and
    // m_noLocationList, which BuildBody reads, so they would not be set yet.
    m_body = BuildBody();
}

std::string CNetworkStatusUpdate::BuildBody() const {
    foundation::JsonObjectWriter body;
    body.AddText("command", "status_update")
        .AddText("status_message", WideToUtf8(m_status.text))
        .AddText("status", StatusCodeToText(m_status.code))
        .AddRaw("platform", PlatformArray(m_client))
        .AddRaw("codec", session::JsonTextArray({"opus", "speex", "amr"}))
        .AddInteger("v", m_client->GetProtocolVersion())
        .AddInteger("f", m_client->GetClientFeatureFlags())
        .AddInteger("df", m_client->GetDeviceFlags())
        .AddBool("images", !ImagesRestricted(m_client))
        .AddInteger("cr", m_client->GetConnectionRank());
    if (!m_noLocationList) {
        body.AddRaw("location", OwnLocationArray(m_client));
    }
    return body.AddText("public_key", PublicKeyText(m_client)).AddText("language", LanguageCode(m_client)).Text();
}

// Only raises a flag that IsDone reads; the targets are left alone, since the stepping thread may
// be using them. Status code 0 ignores the request.
void CNetworkStatusUpdate::Cancel() {
    if (m_status.code != 0) {
        m_cancelRequested = true;
    }
}

// The first step runs at once, and the pause comes only between steps. A cancel from another
// thread is noticed at the next IsDone check, so at most one pause and one step later.
void CNetworkStatusUpdate::RunToCompletion() {
    for (Step(); !IsDone(); Step()) {
        plat::Sleep(kStepPauseMs);
    }
}

void CNetworkStatusUpdate::Step() {
    if (m_done) {
        return;
    }
    // The job ends one step after its last target was erased, because this check comes before the
    // stepping below.
    if (m_active.empty() && m_waiting.empty()) {
        m_done = true;
        return;
    }
    for (CNetworkTarget& target : m_active) {
        if (target.GetState() == CNetworkTarget::kRunning) {
            StepTarget(target);
        }
    }
    // Erased after the loop and not inside it, since erasing from the deque would invalidate the
    // iteration.
    std::erase_if(m_active,
                  [](const CNetworkTarget& target) { return target.GetState() == CNetworkTarget::kFinished; });
    while (m_active.size() < kMaxActiveTargets && !m_waiting.empty()) {
        m_active.push_back(std::move(m_waiting.front()));
        m_waiting.pop_front();
    }
}

void CNetworkStatusUpdate::StepTarget(CNetworkTarget& target) {
    auto& candidates = target.GetLocations();
    // Every candidate gets its step, even when an earlier one has just been answered.
    for (DirectCandidate& candidate : candidates) {
        StepCandidate(target, candidate);
    }
    std::erase_if(candidates, [](const DirectCandidate& candidate) { return candidate.IsFinal(); });
    if (candidates.empty()) {
        target.SetState(CNetworkTarget::kFinished);
    }
}

void CNetworkStatusUpdate::StepCandidate(CNetworkTarget& target, DirectCandidate& candidate) {
    switch (candidate.state) {
        case DirectCandidate::kNew:
            Send(candidate);
            break;
        case DirectCandidate::kSent:
            OnSent(candidate);
            break;
        case DirectCandidate::kReading:
            ReadReply(candidate);
            break;
        default:
            break;
    }
    // Checked after the switch because both OnSent and ReadReply can end in kAnswered. The result
    // must be recorded now, before StepTarget drops the final candidates.
    if (candidate.state == DirectCandidate::kAnswered) {
        target.SetAddressIfUnset(candidate.location);
        target.SetReached();
        m_reached = true;
    }
}

// Opens the connection and starts sending. The state is set to failed first, so that each early
// return leaves the candidate failed; only a send that has started raises it to kSent.
void CNetworkStatusUpdate::Send(DirectCandidate& candidate) {
    candidate.state = DirectCandidate::kFailed;
    if (!candidate.location.IsUsable()) {
        return;
    }
    candidate.connection = std::make_shared<CUdpConnectionWin32>(m_client, m_dispatcher);
    if (!candidate.connection->ConnectTo(candidate.location)) {
        return;
    }
    CPacketWriter writer("json", m_client->GetUsername(), m_client->GetNetworkName());
    // The request is addressed after connecting, because the addressing takes the connection as an
    // argument.
    session::AddressRoutedRequest(writer, m_client, *candidate.connection);
    const SharedBytes request = session::SerializeEnvelope(writer, m_body);
    if (request && net::IsStarted(candidate.connection->SendShared(request, request->size(), true, false))) {
        candidate.state = DirectCandidate::kSent;
    }
}

// While the send is neither failed nor finished the state stays kSent, so the next step asks
// again.
void CNetworkStatusUpdate::OnSent(DirectCandidate& candidate) {
    if (candidate.connection->IsSendFailed()) {
        candidate.state = DirectCandidate::kFailed;
        return;
    }
    if (!candidate.connection->IsSendFinished()) {
        return;
    }
    // With status code 0, or for a kick, the finished send itself counts as the answer and nothing
    // is read.
    if (!AwaitsReply()) {
        candidate.state = DirectCandidate::kAnswered;
        return;
    }
    // The 20 second limit is set before the read starts. The buffer and size handed to Read are
    // only placeholders here; ReadReply takes the data from the connection later.
    candidate.connection->SetTimeout(kReplyTimeoutMs);
    SharedBytes none;
    std::size_t size = 0;
    candidate.reply = std::make_shared<CProtocolParser>();
    candidate.state = net::IsStarted(candidate.connection->Read(none, size, false)) ? DirectCandidate::kReading
                                                                                    : DirectCandidate::kFailed;
}

// Takes what has arrived into the candidate's parser until the envelope is whole.
void CNetworkStatusUpdate::ReadReply(DirectCandidate& candidate) {
    if (candidate.connection->IsReadFailed()) {
        candidate.state = DirectCandidate::kFailed;
        return;
    }
    CProtocolParser& parser = *candidate.reply;
    // Three outcomes: a failed take or parse fails the candidate, a whole envelope is judged, and
    // an incomplete one leaves the state at kReading for the next step.
    if (!net::TakeArrivedReply(parser, *candidate.connection) || parser.IsFailed()) {
        candidate.state = DirectCandidate::kFailed;
    } else if (parser.IsDone()) {
        candidate.state =
            IsAccepted(parser, candidate.connection->IsTls()) ? DirectCandidate::kAnswered : DirectCandidate::kFailed;
    }
}

// The conditions run in order: the sender is checked before the body is parsed, and the object
// check comes before any member lookup, which needs an object.
bool CNetworkStatusUpdate::IsAccepted(CProtocolParser& parser, bool tls) {
    Json::Value reply;
    if (parser.GetContentType() != "json" || !m_senderCheck.CheckDispatchReply(session::PacketOf(parser, tls)) ||
        ParseBuffer(m_client, parser, reply) != 0 || !reply.isObject()) {
        return false;
    }
    // A numeric or boolean "users_online" rejects the reply even if its status is "success". A
    // missing member reads as null and passes.
    const Json::Value& online = reply["users_online"];
    if (online.isNumeric() || online.isBool()) {
        return false;
    }
    // The type is tested first because asString throws on an array or object. Case is ignored, so
    // "Success" is accepted too.
    return reply["status"].isString() && IsEqualNoCaseA(reply["status"].asString(), "success");
}
