#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "commands/Services.h"
#include "net/CSyncDataDownloader.h"

class CClient;

namespace BUDDY_ {
class CBuddy;
}

// Downloads an item's profile picture, or its thumbnail, from the address its picture key holds, in one step on
// the serial job runner. Only an https address on one of the service's hosts (`commands::PictureHosts`) is fetched:
// the key comes from a profile, which its owner writes. Any other address is a failed download. `done` hears the
// result (0 with data, 1 without) and the job, from which it reads the data.
class CNetworkProfileAcquireData : public CSyncDataDownloader {
public:
    using Done = std::function<void(int result, const std::shared_ptr<CNetworkJob>& job)>;

    static std::shared_ptr<CNetworkProfileAcquireData> Make(CClient* client, std::shared_ptr<BUDDY_::CBuddy> item,
                                                            bool fullPicture, commands::Services services, Done done);

    void Step() override;
    bool IsDone() const override { return m_reported; }

    const std::shared_ptr<BUDDY_::CBuddy>& GetItem() const { return m_item; }
    bool IsFullPicture() const { return m_fullPicture; }

    // Whether `url` may be fetched: https, on a host of the service's.
    static bool IsAllowedAddress(CClient* client, const commands::Services& services, const std::wstring& url);

    CNetworkProfileAcquireData(CClient* client, std::shared_ptr<BUDDY_::CBuddy> item, bool fullPicture,
                               const std::wstring& url, bool allowed, Done done);

private:
    const std::shared_ptr<BUDDY_::CBuddy> m_item;
    const bool m_fullPicture;
    const bool m_allowed;
    const Done m_done;
    std::weak_ptr<CNetworkProfileAcquireData> m_self;
    // Set once `done` has heard the result; read by the runner.
    std::atomic<bool> m_reported{false};
};
