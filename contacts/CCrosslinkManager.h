#pragma once

#include <json/value.h>

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/CLock.h"

class CClient;
class CDataDownloader;
struct CrosslinkInfo;

// The current cross-network links of the user's network, and the downloads of their companies' logos into the
// picture cache. The list is replaced whole at every read, never edited, so a reader keeps a consistent copy by
// holding the shared pointer it was given. Made shared (a logo download holds its manager until it completes).
class CCrosslinkManager : public std::enable_shared_from_this<CCrosslinkManager> {
public:
    using Links = std::vector<std::shared_ptr<CrosslinkInfo>>;

    // `client` (may be null: no logo is fetched) must outlive the manager.
    explicit CCrosslinkManager(CClient* client);
    CCrosslinkManager(const CCrosslinkManager&) = delete;
    CCrosslinkManager& operator=(const CCrosslinkManager&) = delete;

    // Installs the links of the contact list's "crosslinks" array; any other value installs an empty list.
    void ReadJson(const Json::Value& links);
    // Empty before the first read.
    std::shared_ptr<const Links> GetList() const;
    std::shared_ptr<CrosslinkInfo> FindById(std::string_view id) const;

    // Fetches the logo at `url` on the serial job runner unless the picture cache holds it. Only https URLs of the
    // installation's logo hosts are requested; any other is logged once and left alone.
    void DownloadLogo(const std::wstring& url);
    // On the serial runner's thread: stores what arrived under the logo's key and has the contact views redrawn.
    void OnLogoDownloaded(CDataDownloader* downloader, const std::string& key);

private:
    bool IsAllowedLogoUrl(const std::wstring& url);

    CClient* const m_client;
    mutable THREAD_MISC::CLock m_lock;
    std::shared_ptr<const Links> m_links;
    // The URLs refused so far, each logged once; guarded by m_lock.
    std::set<std::wstring> m_refusedUrls;
};
