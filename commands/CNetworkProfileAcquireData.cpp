/*
 * Fetches one picture in a single blocking step and reports the outcome once. Make reads the
 * address, checks it and builds the job; Step then downloads, or skips the download for a refused
 * address, and calls `done`. Jobs have to come from Make, since it sets the m_self that Step
 * passes to `done`.
 */
#include "commands/CNetworkProfileAcquireData.h"

#include "client/CClient.h"
#include "commands/PictureHosts.h"
#include "contacts/CBuddy.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/ClientLog.h"
#include "foundation/vocabulary/AsciiText.h"
#include "foundation/vocabulary/TextConvert.h"

namespace {

// A profile picture is small; a thumbnail smaller still.
constexpr std::uint64_t kSizeLimit = 4194304;

std::wstring KeyOf(const BUDDY_::CBuddy& item, bool fullPicture) {
    return fullPicture ? item.GetProfileTexts().pictureKey : item.GetPictureThumbnailKey();
}

}  // namespace

std::shared_ptr<CNetworkProfileAcquireData> CNetworkProfileAcquireData::Make(CClient* client,
                                                                             std::shared_ptr<BUDDY_::CBuddy> item,
                                                                             bool fullPicture,
                                                                             commands::Services services, Done done) {
    // The address is read once, so the one checked is the one downloaded even if the item's key
    // changes later.
    const std::wstring url = KeyOf(*item, fullPicture);
    const bool allowed = IsAllowedAddress(client, services, url);
    if (!allowed) {
        LogToClient(client, kLogError, L"Profile picture of %s not fetched: not an https address of the service's",
                    item->GetName());
    }
    // A refused address still yields a job, so the caller hears of it through `done` with 1, like
    // any failed download.
    auto job = std::make_shared<CNetworkProfileAcquireData>(client, std::move(item), fullPicture, url, allowed,
                                                            std::move(done));
    // A weak pointer, because a shared one would make the job own itself and never be freed.
    job->m_self = job;
    return job;
}

CNetworkProfileAcquireData::CNetworkProfileAcquireData(CClient* client, std::shared_ptr<BUDDY_::CBuddy> item,
                                                       bool fullPicture, const std::wstring& url, bool allowed,
                                                       Done done)
    : CSyncDataDownloader(client->GetSettings(), client->GetLog(), allowed ? url : std::wstring(), nullptr, kSizeLimit),
      m_item(std::move(item)),
      m_fullPicture(fullPicture),
      m_allowed(allowed),
      m_done(std::move(done)) {}

bool CNetworkProfileAcquireData::IsAllowedAddress(CClient* client, const commands::Services& services,
                                                  const std::wstring& url) {
    const std::string address = WideToUtf8(url);
    if (!foundation::StartsWithAsciiNoCase(address, "https://")) {
        return false;
    }
    return services.pictureHosts ? services.pictureHosts->IsKnown(client, address)
                                 : commands::PictureHosts().IsKnown(client, address);
}

void CNetworkProfileAcquireData::Step() {
    if (m_reported) {
        return;
    }
    if (m_allowed) {
        CSyncDataDownloader::Step();
    }
    std::size_t size = 0;
    // An empty download counts as a failure: 0 is reported just when there is a buffer of at least
    // one byte.
    const bool received = m_allowed && GetBuffer(size) && size > 0;
    // Set before the call, so IsDone is already true while `done` runs, and a Step made from
    // within it returns at once.
    m_reported = true;
    if (m_done) {
        m_done(received ? 0 : 1, m_self.lock());
    }
}
