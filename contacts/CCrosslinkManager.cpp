/*
 * Parses the crosslinks array into a fresh list, answers lookups on it, and fetches company logos
 * into the client's picture cache. The list pointer is swapped and copied under the lock, while
 * parsing and searching run outside it. A logo request passes the cache and host checks, then
 * becomes a job on the serial runner, whose completion stores the bytes and refreshes the contact
 * views. One key, derived from the URL, ties the cache check to the later store.
 */
#include "contacts/CCrosslinkManager.h"

#include <algorithm>

#include "client/CClient.h"
#include "contacts/CImageCache.h"
#include "contacts/CrosslinkInfo.h"
#include "contacts/LogoKey.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/ClientLog.h"
#include "foundation/Clocks.h"
#include "foundation/LogLevels.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CAsyncDataDownloader.h"
#include "net/CNetworkSerialDispatcher.h"
#include "net/CServers.h"
#include "net/HttpsUrlHost.h"

namespace {

// The member as wide text when it is a string; empty otherwise.
std::wstring WideMember(const Json::Value& object, const char* name) {
    // `object` must be a JSON object, since indexing other non-null values throws; a missing
    // member reads as null and gives empty text.
    const Json::Value& value = object[name];
    return value.isString() ? Utf8ToWide(value.asString()) : std::wstring();
}

void ReadSharedChannels(const Json::Value& channels, CrosslinkInfo& link) {
    if (!channels.isArray()) {
        return;
    }
    for (const Json::Value& channel : channels) {
        if (!channel.isObject()) {
            continue;
        }
        std::wstring name = WideMember(channel, "name");
        // The name doubles as the value when "value" is missing or not a string. A "value" that is
        // an empty string is not replaced, so that channel is skipped by the test below.
        std::wstring text = channel["value"].isString() ? WideMember(channel, "value") : name;
        if (!name.empty() && !text.empty()) {
            link.sharedChannels.emplace_back(std::move(name), std::move(text));
        }
    }
}

// Always returns a link, even when the object has no "params"; such a link carries just its id, if
// there is one.
std::shared_ptr<CrosslinkInfo> ReadLink(const Json::Value& object) {
    auto link = std::make_shared<CrosslinkInfo>();
    if (object["id"].isString()) {
        link->id = object["id"].asString();
    }
    const Json::Value& params = object["params"];
    if (!params.isObject()) {
        return link;
    }
    ReadSharedChannels(params["channels"], *link);
    link->network = WideMember(params, "network");
    link->companyName = WideMember(params, "company_name");
    // Gives the link something to show: with id "net7" and no company name, the company is called
    // "net7".
    if (link->companyName.empty()) {
        link->companyName = Utf8ToWide(link->id);
    }
    link->companyAddress = WideMember(params, "company_address");
    link->companyContactPerson = WideMember(params, "company_contact_person");
    link->companyContactEmail = WideMember(params, "company_contact_email");
    link->companyContactPhone = WideMember(params, "company_contact_phone");
    link->companyLogo = WideMember(params, "company_logo");
    link->privateMessage = WideMember(params, "privateMessage");
    return link;
}

}  // namespace

CCrosslinkManager::CCrosslinkManager(CClient* client) : m_client(client) {}

void CCrosslinkManager::ReadJson(const Json::Value& links) {
    auto list = std::make_shared<Links>();
    if (links.isArray()) {
        for (const Json::Value& element : links) {
            if (element.isObject()) {
                list->push_back(ReadLink(element));
            }
        }
    }
    // The lock covers the pointer swap alone. Readers that took the previous list keep it alive
    // and unchanged.
    THREAD_MISC::CGuard guard(m_lock);
    m_links = std::move(list);
}

std::shared_ptr<const CCrosslinkManager::Links> CCrosslinkManager::GetList() const {
    THREAD_MISC::CGuard guard(m_lock);
    return m_links;
}

// Returns the first match when ids repeat. The result is shared, so it stays valid after a later
// ReadJson has replaced the list.
std::shared_ptr<CrosslinkInfo> CCrosslinkManager::FindById(std::string_view id) const {
    const auto links = GetList();
    if (!links) {
        return nullptr;
    }
    for (const auto& link : *links) {
        if (link->id == id) {
            return link;
        }
    }
    return nullptr;
}

void CCrosslinkManager::DownloadLogo(const std::wstring& url) {
    if (url.empty() || !m_client) {
        return;
    }
    const std::string key = BUDDY_::LogoKey(url);
    const auto cache = m_client->GetImageCache();
    // The cache is asked before the URL is judged, so a logo already held causes neither a
    // download nor a log entry.
    if (!cache || cache->Get(key) || !IsAllowedLogoUrl(url)) {
        return;
    }
    const auto runner = m_client->GetSerialDispatcher();
    if (!runner) {
        return;
    }
    // The key is captured by value, as the completion may run after this call has returned.
    // Holding `self` keeps the manager alive until then.
    auto done = [self = shared_from_this(), key](CDataDownloader* downloader) {
        self->OnLogoDownloaded(downloader, key);
    };
    runner->AddJob(
        std::make_shared<CAsyncDataDownloader>(m_client->GetSettings(), m_client->GetLog(), url, std::move(done), 0));
}

void CCrosslinkManager::OnLogoDownloaded(CDataDownloader* downloader, const std::string& key) {
    std::size_t size = 0;
    const SharedBytes bytes = downloader->GetBuffer(size);
    if (const auto cache = m_client->GetImageCache()) {
        // The span never runs past the buffer: a reported size of 500 with 400 bytes held gives
        // 400. Without a buffer it is empty, and Put is still called with it. The span points into
        // `bytes`, which must live until Put returns.
        const std::span<const std::uint8_t> data =
            bytes ? std::span<const std::uint8_t>(bytes->data(), std::min(size, bytes->size()))
                  : std::span<const std::uint8_t>();
        cache->Put(key, data, static_cast<std::uint32_t>(GetUnixTime()));
    }
    m_client->RefreshContactViews();
}

// A logo URL comes from the contact list, which other companies' administrators fill: it may only lead to hosts
// the installation trusts, over a connection whose certificate is checked.
bool CCrosslinkManager::IsAllowedLogoUrl(const std::wstring& url) {
    const std::string host = net::HttpsUrlHost(WideToUtf8(url));
    const auto servers = m_client->GetServers();
    const std::vector<std::string> hosts = servers ? servers->GetLogoHosts() : std::vector<std::string>();
    // The host must equal a listed one exactly, so a subdomain of a listed host does not pass.
    // Without a server object the list is empty and every URL is refused.
    if (!host.empty() && std::ranges::find(hosts, host) != hosts.end()) {
        return true;
    }
    {
        THREAD_MISC::CGuard guard(m_lock);
        // The insert reports whether the URL is new, which makes the test and the marking one step
        // under the lock. The lock is released before logging.
        if (!m_refusedUrls.insert(url).second) {
            return false;
        }
    }
    LogToClient(m_client, kLogNotice, L"Logo not downloaded from %s: not an https URL of a logo host", url);
    return false;
}
