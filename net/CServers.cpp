/*
 * Picks one configuration text at construction, applies it under m_lock and then creates the
 * load-server manager, which shares m_source and with it the login address and display name. Later
 * failures only change which addresses are in use. A failed sign-in steps through found servers in
 * DiscoverServiceHosts, while a failed web service searches separately in FailOverServiceList.
 * Both add to the same three address lists, and a list with more than one candidate no longer
 * starts a search of its own.
 */
#include "net/CServers.h"

#include <cwctype>

#include "foundation/CLogger.h"
#include "foundation/Clocks.h"
#include "foundation/MachineValues.h"
#include "foundation/PathText.h"
#include "foundation/PortableMode.h"
#include "foundation/ProgramPaths.h"
#include "foundation/SystemInfo.h"
#include "foundation/WholeFile.h"
#include "foundation/vocabulary/CaseFold.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CLSManager.h"
#include "net/CServerPageLocator.h"
#include "net/LoadServerSource.h"
#include "net/LoginAddress.h"
#include "net/UserServerConfig.h"
#include "platform/ipc/NamedEvent.h"
#include "platform/system/Json.h"
#include "platform/system/Registry.h"

namespace {

constexpr const wchar_t* kConfigFileName = L"servers.config";
constexpr const char* kConfigValueName = "Config";
constexpr std::uint16_t kProfilesPort = 443;
constexpr const char* kSearchPath = "/find_channels";
constexpr const char* kTrendsPath = "/channels-suggest/";
// A kept discovery result older than this is searched for again.
constexpr std::int64_t kLocatorLifetimeSeconds = 300;

std::wstring WithCapital(std::wstring text) {
    if (!text.empty()) {
        text[0] = static_cast<wchar_t>(std::towupper(text[0]));
    }
    return text;
}

// The string member `key` of `value`, when it is one.
const Json::Value* StringMember(const Json::Value& value, const char* key) {
    // `value` must be an object, which ApplyJson checks before the first lookup. The returned
    // pointer refers into `value` and lasts no longer than it does.
    const Json::Value& member = value[key];
    return member.isString() ? &member : nullptr;
}

// The value "Config" of the installation's machine-wide key; empty when it cannot be read.
std::string MachineConfigText() {
    plat::HKEY key = nullptr;
    if (plat::RegOpenKeyEx(plat::HKEY_LOCAL_MACHINE, kMachineKeyPath, plat::KEY_READ, &key) != plat::ERROR_SUCCESS) {
        return {};
    }
    std::string text;
    if (plat::RegQueryStringValue(key, kConfigValueName, &text) != plat::ERROR_SUCCESS) {
        text.clear();
    }
    plat::RegCloseKey(key);
    return text;
}

}  // namespace

// The lists read their hosts from m_settings, which works because the header declares it ahead of
// them. Nothing is loaded here, so NamesLoadServer can use this constructor for its probe.
CServers::CServers(CLogger* log, ServiceHostSettings settings)
    : m_log(log),
      m_settings(std::move(settings)),
      m_profiles(m_settings.profilesHost, kProfilesPort, "", &BackupHole::profiles),
      m_search(m_settings.searchHost, 0, kSearchPath, &BackupHole::search),
      m_trends(m_settings.trendsHost, 0, kTrendsPath, &BackupHole::trends),
      m_source(std::make_shared<LoadServerSource>()) {}

CServers::CServers(CLogger* log, const std::string& configText, ServiceHostSettings settings)
    : CServers(log, std::move(settings)) {
    // Only a non-empty text that fails to parse skips the manager. If loading finds nothing
    // usable, the manager is still created, and HasLoadServer is false for want of a network name.
    if (configText.empty()) {
        LoadConfig(L"");
    } else if (!ApplyText(configText)) {
        return;
    }
    CreateLoadServerManager();
}

CServers::CServers(CLogger* log, const std::wstring& folder, ServiceHostSettings settings)
    : CServers(log, std::move(settings)) {
    // LoadConfig takes an empty folder as none given and then reads the other sources too.
    LoadConfig(folder);
    CreateLoadServerManager();
}

// Defined here because destroying the unique_ptr member needs the complete CServerPageLocator,
// which the header only declares.
CServers::~CServers() = default;

void CServers::CreateLoadServerManager() {
    auto manager = std::make_shared<CLSManager>(m_source, m_log);
    THREAD_MISC::CGuard guard(m_lock);
    m_loadServers = std::move(manager);
}

// With {"web":"h"} in the file and {"network":"demo"} in the user's configuration, the first pass
// applies the user's text. If no text names a network, the second pass applies the file's.
void CServers::LoadConfig(const std::wstring& folder) {
    const std::wstring file =
        folder.empty() ? GetModuleFolder() + kConfigFileName : foundation::WithTrailingSlash(folder) + kConfigFileName;
    std::vector<std::string> texts(1);
    ReadWholeFile(file, texts.front());
    if (folder.empty() && !IsPortableMode()) {
        net::ReadUserServerConfig(texts.emplace_back());
        texts.push_back(MachineConfigText());
    }
    // A text that names no load server (a left-over file beside the program, say) gives way to the next one that
    // does, so that a configuration the user saved elsewhere is found; without any, the first that parses counts.
    for (const std::string& text : texts) {
        if (NamesLoadServer(text)) {
            ApplyText(text);
            return;
        }
    }
    for (const std::string& text : texts) {
        if (ApplyText(text)) {
            return;
        }
    }
}

// Tries the text on a throwaway object, so a rejected text leaves no values behind in this one.
// The probe's constructor loads nothing, so LoadConfig is not entered again.
bool CServers::NamesLoadServer(const std::string& text) const {
    CServers probe(nullptr, m_settings);
    // HasLoadServer's test: the load-server list always has a first address, the configured login or none.
    return probe.ApplyText(text) && !probe.m_networkName.empty();
}

bool CServers::ApplyText(const std::string& text) {
    Json::Value value;
    if (!plat::ParseJson(text, value)) {
        return false;
    }
    ApplyJson(value);
    return true;
}

// Overwrites only what is present with the right type; other members keep their earlier value. The
// lock is held to the end, so getters that take it never see half a configuration.
void CServers::ApplyJson(const Json::Value& value) {
    if (!value.isObject()) {
        return;
    }
    THREAD_MISC::CGuard guard(m_lock);
    ApplyNetworkAndNames(value);
    if (const auto* login = StringMember(value, "login")) {
        // Kept apart from the source's address because discovery overwrites that one;
        // UseConfiguredValues restores it from here.
        m_configuredLoginAddress = NormaliseLoginAddress(login->asString());
        m_source->loginAddress.Set(m_configuredLoginAddress);
    }
    if (const auto* web = StringMember(value, "web")) {
        m_webHost = web->asString();
    }
    if (const auto* update = StringMember(value, "update")) {
        m_updateUrl = update->asString();
    }
    if (const auto* analytics = StringMember(value, "analytics")) {
        m_analyticsHost = analytics->asString();
    }
    if (const auto* trackingId = StringMember(value, "analytics_id")) {
        m_analyticsTrackingId = trackingId->asString();
    }
    if (const auto* profiles = StringMember(value, "profiles")) {
        // Replace rather than Add: the configured host must be the single candidate, or
        // FailOverServiceList would not search for another.
        m_profiles.Replace(profiles->asString());
    }
    // Entries are appended, duplicates included. Loading applies at most one text, so the list
    // starts empty.
    if (const Json::Value& supernodes = value["supernodes"]; supernodes.isArray()) {
        for (const Json::Value& supernode : supernodes) {
            if (supernode.isString()) {
                m_supernodes.push_back(supernode.asString());
            }
        }
    }
    if (const auto* realm = StringMember(value, "realm")) {
        m_realm = realm->asString();
    }
    if (const auto* loginKey = StringMember(value, "login_key")) {
        m_loginKey = loginKey->asString();
    }
    if (const auto* dispatchAccount = StringMember(value, "dispatch_account")) {
        m_dispatchAccount = dispatchAccount->asString();
    }
}

// The caller holds m_lock. With short name "App", network "demo" and domain "example.org", the
// domain name becomes "demo.example.org" and the display name "App Demo Cloud". Without a network
// the display name is "App Cloud" and a domain is ignored; type "standalone" gives "App Mesh"
// either way.
void CServers::ApplyNetworkAndNames(const Json::Value& value) {
    if (const auto* network = StringMember(value, "network")) {
        m_networkName = network->asString();
        m_networkDomainName = Utf8ToWide(m_networkName);
        if (const auto* domain = StringMember(value, "domain"); domain && !domain->asString().empty()) {
            m_networkDomainName += L"." + Utf8ToWide(domain->asString());
        }
    }
    // The display name is formed from the program's own short name, whatever name was set before.
    m_shortName = GetAppShortName();
    const auto* type = StringMember(value, "type");
    if (type && IsEqualNoCaseA(type->asString(), "standalone")) {
        m_source->displayName.Set(m_shortName + L" Mesh");
    } else if (m_networkName.empty()) {
        m_source->displayName.Set(m_shortName + L" Cloud");
    } else {
        m_source->displayName.Set(m_shortName + L" " + WithCapital(Utf8ToWide(m_networkName)) + L" Cloud");
    }
}

std::string CServers::GetNetworkName() const {
    THREAD_MISC::CGuard guard(m_lock);
    return m_networkName;
}

std::string CServers::GetWebHost() const {
    THREAD_MISC::CGuard guard(m_lock);
    return m_webHost;
}

std::string CServers::GetUpdateUrl() const {
    THREAD_MISC::CGuard guard(m_lock);
    return m_updateUrl;
}

std::string CServers::GetAnalyticsHost() const {
    THREAD_MISC::CGuard guard(m_lock);
    return m_analyticsHost;
}

std::string CServers::GetAnalyticsTrackingId() const {
    THREAD_MISC::CGuard guard(m_lock);
    return m_analyticsTrackingId;
}

std::string CServers::GetLoginKey() const {
    THREAD_MISC::CGuard guard(m_lock);
    return m_loginKey;
}

std::string CServers::GetRealm() {
    THREAD_MISC::CGuard guard(m_lock);
    return m_realm;
}

std::string CServers::GetLoginAddress() const {
    // m_source is set at construction and not replaced, so the pointer is read without m_lock.
    return m_source->loginAddress.Get();
}

std::string CServers::GetDispatchAccountName() const {
    THREAD_MISC::CGuard guard(m_lock);
    return m_dispatchAccount;
}

std::wstring CServers::GetShortName() const {
    THREAD_MISC::CGuard guard(m_lock);
    return m_shortName;
}

std::wstring CServers::GetNetworkDisplayName() const {
    return m_source->displayName.Get();
}

std::wstring CServers::GetNetworkDomainName() const {
    THREAD_MISC::CGuard guard(m_lock);
    return m_networkDomainName;
}

std::vector<std::string> CServers::GetSupernodes() const {
    THREAD_MISC::CGuard guard(m_lock);
    return m_supernodes;
}

std::shared_ptr<CLSManager> CServers::GetLoadServerManager() const {
    THREAD_MISC::CGuard guard(m_lock);
    return m_loadServers;
}

std::string CServers::GetProfilesAddress() const {
    THREAD_MISC::CGuard guard(m_lock);
    // GetCurrent returns a reference, so the caller's copy is made while the lock still keeps
    // failover from changing it.
    return m_profiles.GetCurrent();
}

std::string CServers::GetSearchAddress() const {
    THREAD_MISC::CGuard guard(m_lock);
    return m_search.GetCurrent();
}

std::string CServers::GetTrendsAddress() const {
    THREAD_MISC::CGuard guard(m_lock);
    return m_trends.GetCurrent();
}

std::vector<std::string> CServers::GetLogoHosts() const {
    THREAD_MISC::CGuard guard(m_lock);
    return m_settings.logoHosts;
}

bool CServers::UsesDiscoveredAddress() const {
    THREAD_MISC::CGuard guard(m_lock);
    return m_discovered;
}

bool CServers::HasLoadServer() const {
    THREAD_MISC::CGuard guard(m_lock);
    return !m_networkName.empty() && m_loadServers && !m_loadServers->GetCurrentAddress().empty();
}

bool CServers::IsBusinessTlsLogin() {
    // GetRealm takes the lock itself, and m_settings needs none because it does not change after
    // construction. The comparison is case-sensitive.
    return GetRealm() == m_settings.businessTlsHost;
}

void CServers::SetNetworkName(const std::wstring& name) {
    THREAD_MISC::CGuard guard(m_lock);
    m_shortName = name;
    // Without a network only the short name changes. With network "demo", the name "App" makes the
    // display name "App Demo", replacing the one ApplyNetworkAndNames formed.
    if (m_networkName.empty()) {
        return;
    }
    const std::wstring network = WithCapital(Utf8ToWide(m_networkName));
    m_source->displayName.Set(IsEqualNoCase(name, L"Marbleton Cloud") ? L"Marbleton " + network + L" Cloud"
                                                                      : name + L" " + network);
}

// Takes one step per call. With entries A and B found, the first call uses A, the second B, and
// the third returns to the configured values and rewinds, so a fourth starts at A again while the
// locator is kept.
bool CServers::DiscoverServiceHosts(CClient* client) {
    if (!IsBusinessTlsLogin()) {
        return false;
    }
    THREAD_MISC::CGuard guard(m_lock);
    // Age counts from creation, not last use: at 300 seconds the result is kept, at 301 it is
    // dropped.
    if (m_pageLocator && GetUnixTime() - m_pageLocator->GetCreationTime() > kLocatorLifetimeSeconds) {
        m_pageLocator.reset();
    }
    if (!m_pageLocator) {
        // A search without results is kept as well, so repeated failures do not search again at
        // once. While the locator is kept, the client passed to later calls goes unused.
        m_pageLocator = std::make_unique<CServerPageLocator>(client, BackupHole(), m_settings.discovery);
    }
    if (m_pageLocator->HasCurrent()) {
        UseDiscoveredEntry(m_pageLocator->GetCurrent());
        m_pageLocator->Next();
        return true;
    }
    UseConfiguredValues();
    m_pageLocator->Rewind();
    return false;
}

void CServers::UseDiscoveredEntry(const BackupHole& entry) {
    m_discovered = true;
    // The shared source gets the address before the manager is reset, so that a reset reading it
    // finds the new one.
    m_source->loginAddress.Set(net::WithLoginPort(WideToUtf8(entry.login)));
    if (m_loadServers) {
        m_loadServers->ResetToLogin(true);
    }
    // This adds a second candidate or more to each list, so FailOverServiceList no longer searches
    // for them.
    for (CServiceAddressList* list : {&m_profiles, &m_search, &m_trends}) {
        list->AddDiscovered(entry);
    }
}

void CServers::UseConfiguredValues() {
    m_discovered = false;
    m_source->loginAddress.Set(m_configuredLoginAddress);
    if (m_loadServers) {
        m_loadServers->ResetToLogin(false);
    }
    // Only the current address goes back; discovered candidates stay in the lists and still count.
    for (CServiceAddressList* list : {&m_profiles, &m_search, &m_trends}) {
        list->ResetToFirst();
    }
}

bool CServers::OnProfileServiceFailure(CClient* client) {
    return OnServiceFailure(L"Profile service failure", m_search, m_trends, m_profiles, client);
}

bool CServers::OnSearchServiceFailure(CClient* client) {
    return OnServiceFailure(L"Search service failure", m_profiles, m_trends, m_search, client);
}

bool CServers::OnTrendServiceFailure(CClient* client) {
    return OnServiceFailure(L"Trend service failure", m_profiles, m_search, m_trends, client);
}

// Call without m_lock held: each FailOverServiceList call takes it itself and may block on a page
// search. The first two results are dropped, so true means that the failing service itself got a
// new host.
bool CServers::OnServiceFailure(const wchar_t* report, CServiceAddressList& first, CServiceAddressList& second,
                                CServiceAddressList& failing, CClient* client) {
    Log(m_log, kLogError, report);
    FailOverServiceList(first, client);
    FailOverServiceList(second, client);
    return FailOverServiceList(failing, client);
}

bool CServers::FailOverServiceList(CServiceAddressList& list, CClient* client) {
    {
        THREAD_MISC::CGuard guard(m_lock);
        // Both outcomes below add a second candidate, so later calls for this list stop here.
        if (list.GetCandidateCount() != 1) {
            return false;
        }
    }
    // The search runs on the reporting thread, outside the lock.
    CServerPageLocator locator(client, BackupHole(), m_settings.discovery);
    // This locator is separate from m_pageLocator, so the sign-in's position in its own results
    // stays as it was.
    const bool found = locator.HasCurrent();
    THREAD_MISC::CGuard guard(m_lock);
    if (found) {
        list.AddDiscovered(locator.GetCurrent());
        return true;
    }
    // An empty host keeps only the port and path; with two candidates the list is left alone from now on.
    list.Add("");
    // Add made the hostless address current, such as "/find_channels"; this puts the first one
    // back in use.
    list.ResetToFirst();
    return false;
}

// On Windows the "Global\" prefix places the event in the namespace shared by all sessions. The
// display name is read at each call, so a name formed before SetNetworkName can differ from one
// formed after it.
std::wstring CServers::GetNetworkEventName(const std::wstring& name, bool useDisplayName) const {
    const std::wstring prefix = L"Global\\";
    if (!name.empty()) {
        return prefix + name;
    }
    return useDisplayName ? prefix + GetNetworkDisplayName() : prefix;
}

plat::HANDLE CServers::CreateNetworkEvent(const std::wstring& name, bool useDisplayName) const {
    // The handle goes to the caller; nothing here keeps or closes it.
    return plat::CreateNamedEvent(GetNetworkEventName(name, useDisplayName));
}
