#pragma once

#include <json/value.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/CLock.h"
#include "net/CServiceAddressList.h"
#include "net/ServerRealm.h"
#include "net/ServiceHostSettings.h"
#include "platform/kernel/Types.h"

class CClient;
class CLSManager;
struct LoadServerSource;
class CLogger;
class CServerPageLocator;

// The process's server configuration: which network the client joins and how it is named to the user, where the
// login servers, the web host, the update service, the supernodes and the profile, channel-search and trend
// services are, and the TLS realm that connections check (it is the realm the TLS layer reads once installed with
// SetServerRealm). Built from "servers.config" beside the program, the user's own saved configuration or the
// machine-wide registry value "Config", all outside input read defensively. Owns the load-server list, searches public
// pages for other servers when sign-in or a web service fails, and names the exit-request event. Every member is read
// and changed under one lock; getters return copies. Callable from any thread.
class CServers final : public IServerRealm {
public:
    // From `configText` (JSON) when it is not empty, else loaded from the program's folder or the registry. A text
    // that does not parse leaves the defaults and no load-server list: such an object only tells a failed
    // validation. `log` must outlive the object and its load-server list.
    CServers(CLogger* log, const std::string& configText,
             ServiceHostSettings settings = net::DefaultServiceHostSettings());
    // Loaded from "servers.config" in `folder`; the registry is not read.
    CServers(CLogger* log, const std::wstring& folder,
             ServiceHostSettings settings = net::DefaultServiceHostSettings());
    ~CServers() override;
    CServers(const CServers&) = delete;
    CServers& operator=(const CServers&) = delete;

    std::string GetNetworkName() const;
    std::string GetWebHost() const;
    std::string GetUpdateUrl() const;
    // Where usage is reported ("analytics", a host reached over https, and "analytics_id", the tracking id); both
    // empty when the configuration names none.
    std::string GetAnalyticsHost() const;
    std::string GetAnalyticsTrackingId() const;
    std::string GetRealm() override;
    // The login servers' public key of this installation (bare base64) in place of the built-in one; empty when the
    // configuration names none.
    std::string GetLoginKey() const;
    // "host:port": configured, or discovered while UsesDiscoveredAddress.
    std::string GetLoginAddress() const;
    std::wstring GetShortName() const;
    std::wstring GetNetworkDisplayName() const;
    std::wstring GetNetworkDomainName() const;
    // The network's name as the sign-in panel shows it: the name, and "." and the domain when there is one.
    std::wstring GetNetworkTitle() const { return GetNetworkDomainName(); }
    std::vector<std::string> GetSupernodes() const;
    std::shared_ptr<CLSManager> GetLoadServerManager() const;
    std::string GetProfilesAddress() const;
    std::string GetSearchAddress() const;
    std::string GetTrendsAddress() const;
    // The installation's logo hosts; no server configuration or discovery changes them.
    std::vector<std::string> GetLogoHosts() const;
    // The account that alone may speak for the network ("dispatch_account"); empty when the configuration names
    // none, and any account whose network key verifies a supernode's reply is taken.
    std::string GetDispatchAccountName() const;
    // True while the login address and the service hosts come from discovery.
    bool UsesDiscoveredAddress() const;
    // A network is configured and its load-server list has a first address.
    bool HasLoadServer() const;
    bool IsBusinessTlsLogin() override;

    // The product name of the branding: it becomes the short name, and with a network the display name
    // ("<name> <Network>", or "Marbleton <Network> Cloud" for the name "Marbleton Cloud" in any case).
    void SetNetworkName(const std::wstring& name);

    // After a failed sign-in: moves to the next server found on the public pages, or back to the configured one
    // when all were tried. Holds the lock through the page search (which blocks the caller). True when a
    // discovered server is now in use. Only for the business service's realm.
    bool DiscoverServiceHosts(CClient* client);
    // A web service stopped answering: each of the three lists still at its first candidate searches the public
    // pages once for another host, the failing service last. Logs the failure; the failing list's result.
    bool OnProfileServiceFailure(CClient* client);
    bool OnSearchServiceFailure(CClient* client);
    bool OnTrendServiceFailure(CClient* client);

    // "Global\" and `name`; with an empty name, "Global\" and the display name when `useDisplayName`.
    std::wstring GetNetworkEventName(const std::wstring& name, bool useDisplayName) const;
    // Creates or opens the exit-request event of that name: manual reset, not signalled when new, reachable by
    // this user's processes only. Null on failure.
    plat::HANDLE CreateNetworkEvent(const std::wstring& name, bool useDisplayName) const;

private:
    explicit CServers(CLogger* log, ServiceHostSettings settings);

    // From `folder` alone when it is given; else beside the program, then (not in portable mode) the user's saved
    // configuration, then the machine value.
    void LoadConfig(const std::wstring& folder);
    // Whether `text` parses and names a network, so that HasLoadServer would hold with it.
    bool NamesLoadServer(const std::string& text) const;
    // Applies one configuration value; anything but an object changes nothing.
    void ApplyJson(const Json::Value& value);
    void ApplyNetworkAndNames(const Json::Value& value);
    bool ApplyText(const std::string& text);
    void CreateLoadServerManager();
    bool OnServiceFailure(const wchar_t* report, CServiceAddressList& first, CServiceAddressList& second,
                          CServiceAddressList& failing, CClient* client);
    bool FailOverServiceList(CServiceAddressList& list, CClient* client);
    // Under the lock: the discovered entry or the configured values become the ones in use.
    void UseDiscoveredEntry(const BackupHole& entry);
    void UseConfiguredValues();

    mutable THREAD_MISC::CLock m_lock;
    CLogger* m_log;
    ServiceHostSettings m_settings;
    std::string m_networkName;
    CServiceAddressList m_profiles;
    CServiceAddressList m_search;
    CServiceAddressList m_trends;
    std::string m_webHost;
    std::string m_updateUrl;
    std::string m_analyticsHost;
    std::string m_analyticsTrackingId;
    std::wstring m_shortName;
    std::vector<std::string> m_supernodes;
    std::wstring m_networkDomainName;
    std::string m_realm;
    std::string m_loginKey;
    std::string m_dispatchAccount;
    // The login address in use and the display name, shared with the load-server list.
    std::shared_ptr<LoadServerSource> m_source;
    std::string m_configuredLoginAddress;
    std::unique_ptr<CServerPageLocator> m_pageLocator;
    std::shared_ptr<CLSManager> m_loadServers;
    bool m_discovered = false;
};
