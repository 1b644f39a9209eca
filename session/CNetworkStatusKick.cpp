/*
 * Builds a status update through the base class, with own locations listed and no reply awaited,
 * and then splices the kick members into the finished JSON text before the job is first stepped.
 */
#include "session/CNetworkStatusKick.h"

#include "client/CClient.h"
#include "foundation/ClientLog.h"
#include "foundation/NetworkAddressText.h"
#include "foundation/vocabulary/JsonObjectWriter.h"
#include "foundation/vocabulary/TextConvert.h"
#include "session/JsonTextArray.h"

namespace {

// Instances ranked 10 or less cannot be redirected.
constexpr int kRedirectAboveRank = 10;

}  // namespace

CNetworkStatusKick::CNetworkStatusKick(CClient* client, std::shared_ptr<CDispatcher> dispatcher,
                                       const CStatusRecord& status, const std::vector<CNetworkLocation>& oldLocations)
    : CNetworkStatusUpdate(client, std::move(dispatcher), status, true, false) {
    if (m_body.empty()) {
        return;
    }
    std::vector<std::string> redirected;
    for (const CNetworkLocation& location : oldLocations) {
        // Rank 10 is left out, rank 11 is listed.
        if (location.rank > kRedirectAboveRank) {
            redirected.push_back(FormatAddress(location.address, location.rank, location.tcp, false));
        }
    }
    const std::string array = session::JsonTextArray(redirected);
    // The kick members go inside the object the update wrote.
    const std::string members =
        foundation::JsonObjectWriter().AddText("username", m_client->GetUsername()).AddRaw("redirect_to", array).Text();
    // A body {"v":1} loses its closing brace and gains a comma; the members are appended from
    // index 1, past their own opening brace, giving {"v":1,"username":...}.
    m_body.pop_back();
    m_body += ',';
    m_body.append(members, 1);
    if (!redirected.empty()) {
        LogToClient(m_client, kLogInfo, L"Sending kick to %s", Utf8ToWide(array.substr(1, array.size() - 2)));
    }
}
