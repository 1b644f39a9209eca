/*
 * Checks how CServers turns a JSON configuration into names, service addresses and a load server
 * list, and how discovery later replaces those addresses. Make passes the text directly; other
 * tests let the object look for it in a folder, in the user's saved file or in the machine's
 * registry value. The discovery tests supply servers through a built-in token text or a loopback
 * page, then follow the login, profiles, search and trends addresses along with the load server
 * list. Configuration is read during construction, so files and registry values have to be in
 * place before the object is made.
 */
#include "net/CServers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/MachineValues.h"
#include "foundation/PathText.h"
#include "foundation/ProcessFlags.h"
#include "foundation/SystemInfo.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CLSManager.h"
#include "net/LoginAddress.h"
#include "net/UserServerConfig.h"
#include "platform/ipc/NamedEvent.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Thread.h"
#include "platform/kernel/VirtualClock.h"
#include "platform/system/Registry.h"
#include "tests/net/LoadServerFixture.h"
#include "tests/support/FileBytes.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ProxyProcess.h"
#include "tests/support/RecordingClient.h"

namespace {

using Texts = std::vector<std::string>;

// Two discovered servers: the second without a port.
const std::wstring kTwoServers = L"#MBMB#w10-0-0-2:5222#w10-0-0-3#pp-found#ss-found#tt-found#MBMB#";

// The log, its sink and the isolated root folder used by these tests come from the base fixture.
class CServersTest : public test::LoadServerFixture {
protected:
    // The program's hosts for these tests, with `builtIn` as the only discovery source.
    static ServiceHostSettings Settings(const std::wstring& builtIn = L"") {
        ServiceHostSettings settings;
        // The hosts are given without a port. The profiles address gains one, as in
        // "profiles.test:443", while the search and trends addresses gain a path instead.
        settings.profilesHost = "profiles.test";
        settings.searchHost = "search.test";
        settings.trendsHost = "trends.test";
        settings.businessTlsHost = "tls.test";
        settings.discovery.builtInText = builtIn;
        return settings;
    }

    // An empty `config` is not the same as "{}": it makes CServers look for a configuration in the
    // other places, while "{}" is a complete configuration without keys.
    CServers Make(const std::string& config, const std::wstring& builtIn = L"") {
        return CServers(&m_log, config, Settings(builtIn));
    }

    // The function returns void because ASSERT_EQ needs that. A failed assertion leaves just this
    // helper, and the calling test carries on.
    static void SetMachineConfig(const std::string& text) {
        plat::HKEY key = nullptr;
        ASSERT_EQ(plat::RegCreateKeyEx(plat::HKEY_LOCAL_MACHINE, kMachineKeyPath, plat::KEY_WRITE, &key),
                  plat::ERROR_SUCCESS);
        EXPECT_EQ(plat::RegSetStringValue(key, "Config", text), plat::ERROR_SUCCESS);
        plat::RegCloseKey(key);
    }

    test::RecordingClient m_client;
};

TEST_F(CServersTest, LogosComeFromTheProfilesHostUnlessTheInstallationNamesOthers) {
    const ServiceHostSettings defaults = net::DefaultServiceHostSettings();
    // Without logo hosts of its own, an installation gets a list holding the profiles host alone.
    EXPECT_EQ(defaults.logoHosts, std::vector<std::string>{defaults.profilesHost});
    ServiceHostSettings settings = Settings();
    settings.logoHosts = {"logos.test", "cdn.test"};
    EXPECT_EQ(CServers(&m_log, std::string("{\"nw\":\"x\"}"), settings).GetLogoHosts(), settings.logoHosts);
}

TEST_F(CServersTest, AConfigurationAppliesEveryKeyOfItsTypeAndIgnoresTheRest) {
    // The display name puts the network, with a capital first letter, into the product's name:
    // "acme" gives "talvik Acme Cloud". The type "standalone", in either case of letters, gives
    // "talvik Mesh" without the network. The domain name joins network and domain, so "acme" and
    // "example.net" give "acme.example.net", and it stays empty without a network. A value of the
    // wrong JSON type is passed over by itself: with "domain":7 the network still applies, and
    // [1,"a:1",null,"b:2"] leaves the two strings as supernodes.
    const struct {
        const char* config;
        std::string network;
        std::wstring displayName;
        std::wstring domainName;
        std::string login;
        std::string profiles;
        Texts supernodes;
    } cases[] = {
        {"{}", "", L"talvik Cloud", L"", "", "profiles.test:443", {}},
        {R"({"network":"acme"})", "acme", L"talvik Acme Cloud", L"acme", "", "profiles.test:443", {}},
        {R"({"network":"acme","type":"STANDALONE"})", "acme", L"talvik Mesh", L"acme", "", "profiles.test:443", {}},
        {R"({"type":"standalone"})", "", L"talvik Mesh", L"", "", "profiles.test:443", {}},
        {R"({"network":"acme","type":"cloud","login":"login.example:5222"})",
         "acme",
         L"talvik Acme Cloud",
         L"acme",
         "login.example:5222",
         "profiles.test:443",
         {}},
        {R"({"domain":"example.net"})", "", L"talvik Cloud", L"", "", "profiles.test:443", {}},
        {R"({"network":"acme","domain":"example.net"})",
         "acme",
         L"talvik Acme Cloud",
         L"acme.example.net",
         "",
         "profiles.test:443",
         {}},
        {R"({"network":"acme","domain":""})", "acme", L"talvik Acme Cloud", L"acme", "", "profiles.test:443", {}},
        {R"({"network":"acme","domain":7,"type":["standalone"]})",
         "acme",
         L"talvik Acme Cloud",
         L"acme",
         "",
         "profiles.test:443",
         {}},
        {R"({"network":5,"login":["x"],"profiles":{},"supernodes":"a:1"})",
         "",
         L"talvik Cloud",
         L"",
         "",
         "profiles.test:443",
         {}},
        {R"({"login":"host"})", "", L"talvik Cloud", L"", "host:443", "profiles.test:443", {}},
        {R"({"login":""})", "", L"talvik Cloud", L"", "", "profiles.test:443", {}},
        {R"({"profiles":"p.example"})", "", L"talvik Cloud", L"", "", "p.example:443", {}},
        {R"({"profiles":"p.example:8443"})", "", L"talvik Cloud", L"", "", "p.example:8443", {}},
        {R"({"supernodes":[1,"a:1",null,"b:2"]})", "", L"talvik Cloud", L"", "", "profiles.test:443", {"a:1", "b:2"}},
        {R"({"supernodes":[]})", "", L"talvik Cloud", L"", "", "profiles.test:443", {}},
        {R"({"unknown":1,"network":"acme"})", "acme", L"talvik Acme Cloud", L"acme", "", "profiles.test:443", {}},
        // A value that is no object changes nothing at all.
        {R"(["network","acme"])", "", L"", L"", "", "profiles.test:443", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.config);
        CServers servers = Make(c.config);
        EXPECT_EQ(servers.GetNetworkName(), c.network);
        EXPECT_EQ(servers.GetNetworkDisplayName(), c.displayName);
        EXPECT_EQ(servers.GetNetworkDomainName(), c.domainName);
        EXPECT_EQ(servers.GetLoginAddress(), c.login);
        EXPECT_EQ(servers.GetProfilesAddress(), c.profiles);
        EXPECT_EQ(servers.GetSupernodes(), c.supernodes);
        // Text that parses gets a manager, even the array that is no object. A null manager is the
        // mark of text that does not parse, so this pointer alone does not tell whether a load
        // server is configured.
        EXPECT_NE(servers.GetLoadServerManager(), nullptr);
    }
}

TEST_F(CServersTest, TheOtherKeysAndTheDefaultServiceAddresses) {
    CServers servers =
        Make(R"({"web":"web.example","update":"https://update.example/u","realm":"realm.example","network":"acme"})");
    EXPECT_EQ(servers.GetWebHost(), "web.example");
    EXPECT_EQ(servers.GetUpdateUrl(), "https://update.example/u");
    EXPECT_EQ(servers.GetRealm(), "realm.example");
    // The short name is the product's own and does not take up the configured network.
    EXPECT_EQ(servers.GetShortName(), L"talvik");
    // The search and trends addresses are the host followed by a fixed path, with no port added.
    EXPECT_EQ(servers.GetSearchAddress(), "search.test/find_channels");
    EXPECT_EQ(servers.GetTrendsAddress(), "trends.test/channels-suggest/");
    EXPECT_FALSE(servers.UsesDiscoveredAddress());
    EXPECT_EQ(servers.GetDispatchAccountName(), "");
}

TEST_F(CServersTest, TheAnalyticsHostAndTrackingIdAreTakenOnlyFromStrings) {
    const CServers configured = Make(R"({"analytics":"analytics.example","analytics_id":"UA-1"})");
    EXPECT_EQ(configured.GetAnalyticsHost(), "analytics.example");
    EXPECT_EQ(configured.GetAnalyticsTrackingId(), "UA-1");
    // A number is dropped, not converted to "7", and an absent id reads as an empty string too.
    const CServers other = Make(R"({"analytics":7,"network":"acme"})");
    EXPECT_EQ(other.GetAnalyticsHost(), "");
    EXPECT_EQ(other.GetAnalyticsTrackingId(), "");
}

TEST_F(CServersTest, TheLoginKeyIsTakenOnlyFromAString) {
    // The text is handed back exactly as configured, with no decoding on the way.
    EXPECT_EQ(Make(R"({"login_key":"TUlHSg=="})").GetLoginKey(), "TUlHSg==");
    EXPECT_EQ(Make(R"({"login_key":7})").GetLoginKey(), "");
    EXPECT_EQ(Make(R"({"network":"acme"})").GetLoginKey(), "");
}

TEST_F(CServersTest, TheDispatchAccountIsPinnedOnlyByAString) {
    EXPECT_EQ(Make(R"({"dispatch_account":"Dispatch"})").GetDispatchAccountName(), "Dispatch");
    // A value of the wrong type gives the same empty name as a missing key, so a caller cannot
    // tell the two apart.
    EXPECT_EQ(Make(R"({"dispatch_account":7})").GetDispatchAccountName(), "");
}

TEST_F(CServersTest, LoginAddressesGetTheTlsPortOnlyForPlainHttpPortsOrNone) {
    const struct {
        const char* configured;
        const char* used;
    } cases[] = {
        {"host", "host:443"},         {"host:80", "host:443"},           {"host:8080", "host:443"},
        {"host:5222", "host:5222"},   {"host:443", "host:443"},          {"", ""},
        {"host:8000", "host:8000"},   {"host:801", "host:801"},          {"host:8081", "host:8081"},
        {"10.0.0.1", "10.0.0.1:443"}, {"10.0.0.80:80", "10.0.0.80:443"}, {"host:80443", "host:80443"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.configured);
        EXPECT_EQ(NormaliseLoginAddress(c.configured), c.used);
        // The same rule has to hold when the address arrives through a configuration. Plain
        // joining makes valid JSON here because none of the addresses needs escaping.
        EXPECT_EQ(Make(std::string(R"({"login":")") + c.configured + "\"}").GetLoginAddress(), c.used);
    }
}

TEST_F(CServersTest, ATextThatDoesNotParseLeavesTheDefaultsAndNoLoadServers) {
    // The closing brace is missing, so nothing is applied, not even the complete "network" pair
    // before it. The display name stays empty, whereas "{}" would give "talvik Cloud".
    CServers servers = Make(R"({"network":"acme")");
    EXPECT_EQ(servers.GetNetworkName(), "");
    EXPECT_EQ(servers.GetNetworkDisplayName(), L"");
    // Callers have to test the manager for null before they use it, while HasLoadServer can be
    // called in this state.
    EXPECT_EQ(servers.GetLoadServerManager(), nullptr);
    EXPECT_FALSE(servers.HasLoadServer());
}

TEST_F(CServersTest, ALoadServerNeedsANetwork) {
    EXPECT_TRUE(Make(R"({"network":"acme","login":"login.test:5222"})").HasLoadServer());
    // A login address without a network is not enough.
    EXPECT_FALSE(Make(R"({"login":"login.test:5222"})").HasLoadServer());
    CServers servers = Make(R"({"network":"acme","login":"login.test:5222"})");
    // The manager holds the resolved form of "login.test:5222", with the port kept;
    // GetLoginAddress goes on returning the name.
    EXPECT_EQ(servers.GetLoadServerManager()->GetCurrentAddress(), "10.0.0.1:5222");
    // The list lives in the settings folder named after the display name.
    EXPECT_EQ(servers.GetLoadServerManager()->GetConfigPath(), ListFile(L"talvik Acme Cloud").wstring());
}

TEST_F(CServersTest, TheProductNameRenamesTheNetwork) {
    // The first name is recognised whatever its case, and the network goes before its last word in
    // a fixed spelling. The other name simply gets the network appended, and does so for the
    // standalone type as well, where the configuration alone would give "talvik Mesh".
    const struct {
        const char* config;
        const wchar_t* name;
        const wchar_t* displayName;
    } cases[] = {
        {R"({"network":"acme"})", L"Marbleton Cloud", L"Marbleton Acme Cloud"},
        {R"({"network":"acme"})", L"MARBLETON CLOUD", L"Marbleton Acme Cloud"},
        {R"({"network":"acme"})", L"OrvanTeam", L"OrvanTeam Acme"},
        {R"({"network":"acme","type":"standalone"})", L"OrvanTeam", L"OrvanTeam Acme"},
        // Without a network only the short name changes.
        {"{}", L"OrvanTeam", L"talvik Cloud"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CServers servers = Make(c.config);
        servers.SetNetworkName(c.name);
        // The short name keeps the given spelling, capitals included, even where the display name
        // is respelled.
        EXPECT_EQ(servers.GetShortName(), c.name);
        EXPECT_EQ(servers.GetNetworkDisplayName(), c.displayName);
    }
}

TEST_F(CServersTest, TheExitRequestEventIsNamedAfterTheDisplayName) {
    CServers servers = Make(R"({"network":"acme"})");
    // Renaming comes before the event names are read, to show that they follow the current display
    // name and not the one from construction.
    servers.SetNetworkName(L"OrvanTeam");
    // An empty text with true stands for the display name, an empty text with false leaves the
    // bare prefix, and a text of its own is used as it is.
    EXPECT_EQ(servers.GetNetworkEventName(L"", true), L"Global\\OrvanTeam Acme");
    EXPECT_EQ(servers.GetNetworkEventName(L"", false), L"Global\\");
    EXPECT_EQ(servers.GetNetworkEventName(L"other", true), L"Global\\other");

    plat::HANDLE event = servers.CreateNetworkEvent(L"", true);
    ASSERT_NE(event, nullptr);
    // A zero timeout merely polls: the event has to start out unsignalled, or a waiting program
    // would take it for an exit request at once.
    EXPECT_EQ(plat::WaitForSingleObject(event, 0), plat::WAIT_TIMEOUT);
    plat::HANDLE byName = plat::CreateNamedEvent(L"Global\\OrvanTeam Acme");
    // Has to be read directly after the creation, before another call can replace the error code.
    // ERROR_ALREADY_EXISTS shows that the literal name opened the event made above.
    EXPECT_EQ(plat::GetLastError(), plat::ERROR_ALREADY_EXISTS);
    plat::SetEvent(byName);
    // The signal was set through the second handle and is seen through the first, so both refer to
    // one event.
    EXPECT_EQ(plat::WaitForSingleObject(event, 0), plat::WAIT_OBJECT_0);
    plat::CloseHandle(byName);
    plat::CloseHandle(event);
}

TEST_F(CServersTest, AFolderIsReadForServersConfigAndNeverFallsBackToTheRegistry) {
    // The registry holds a usable configuration throughout, so a fallback would show up as the
    // network "registry".
    SetMachineConfig(R"({"network":"registry"})");
    const std::filesystem::path folder = m_root.Path() / "install";
    std::filesystem::create_directories(folder);
    test::WriteFileBytes(folder / "servers.config", R"({"network":"acme","login":"login.test:5222"})");

    // The folder is accepted with and without a trailing slash.
    for (const std::wstring& given : {foundation::PathToText(folder), foundation::PathToText(folder) + L"/"}) {
        CServers servers(&m_log, given, Settings());
        EXPECT_EQ(servers.GetNetworkName(), "acme");
        EXPECT_TRUE(servers.HasLoadServer());
    }
    std::filesystem::remove(folder / "servers.config");
    CServers missing(&m_log, foundation::PathToText(folder), Settings());
    EXPECT_EQ(missing.GetNetworkName(), "");
    // A missing file is not treated like text that does not parse: the names are empty, but there
    // is still a manager.
    EXPECT_NE(missing.GetLoadServerManager(), nullptr);
}

TEST_F(CServersTest, WithoutAFileBesideTheProgramTheMachineValueIsRead) {
    // The tests' program folder holds no "servers.config".
    SetMachineConfig(R"({"network":"acme","login":"login.test:5222"})");
    CServers servers = Make("");
    EXPECT_EQ(servers.GetNetworkName(), "acme");
    EXPECT_TRUE(servers.HasLoadServer());

    // Text in the registry that does not parse leaves the network name empty and does not stop
    // construction.
    SetMachineConfig("not json");
    EXPECT_EQ(Make("").GetNetworkName(), "");
    plat::HKEY key = nullptr;
    plat::RegCreateKeyEx(plat::HKEY_LOCAL_MACHINE, kMachineKeyPath, plat::KEY_WRITE, &key);
    plat::RegDeleteValue(key, "Config");
    // The value has the right name but holds a number, and it has to be ignored instead of being
    // read as text.
    plat::RegSetDwordValue(key, "Config", 1);
    plat::RegCloseKey(key);
    CServers wrongType = Make("");
    EXPECT_EQ(wrongType.GetNetworkName(), "");
    EXPECT_FALSE(wrongType.HasLoadServer());
}

TEST_F(CServersTest, TheUsersSavedConfigurationComesBeforeTheMachineValueWhenItNamesALoadServer) {
    // The tests' program folder holds no "servers.config": the user's file is the first place that has one.
    const std::filesystem::path folder = m_root.Path() / "config" / GetAppShortName();
    const std::filesystem::path file = folder / net::kServerConfigFileName;
    // Each place names a network of its own, so the network name tells which one was used.
    SetMachineConfig(R"({"network":"machine","login":"login.machine.test:5222"})");
    // The user's file wins when its text parses, it names a load server, and its folder is closed
    // to other users. The other three cases each break one of these conditions and fall through to
    // the machine value, which still provides a load server.
    const struct {
        const char* name;
        std::string user;
        std::filesystem::perms folderMode;
        const char* network;
    } cases[] = {
        {"a usable file of the user", R"({"network":"mine","login":"login.mine.test:5222"})",
         std::filesystem::perms::owner_all, "mine"},
        {"a file naming no network", R"({"login":"login.mine.test:5222"})", std::filesystem::perms::owner_all,
         "machine"},
        {"not JSON", "mine", std::filesystem::perms::owner_all, "machine"},
        {"a folder others may write to", R"({"network":"mine","login":"login.mine.test:5222"})",
         std::filesystem::perms::owner_all | std::filesystem::perms::others_all, "machine"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::create_directories(folder);
        // Set explicitly for each case, because create_directories leaves the mode of an existing
        // folder alone.
        std::filesystem::permissions(folder, c.folderMode);
        test::WriteFileBytes(file, c.user);
        // The file itself stays private in all cases, so the folder's mode is what makes the last
        // one differ.
        std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        CServers servers = Make("");
        EXPECT_EQ(servers.GetNetworkName(), c.network);
        EXPECT_TRUE(servers.HasLoadServer());
    }

    // Without any place naming a load server, the first text that parses still counts.
    SetMachineConfig(R"({"web":"machine.test"})");
    // The last case left the folder writable by others. Without this the user's file would be
    // passed over, and the order of the two places could not be seen.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    test::WriteFileBytes(file, R"({"web":"mine.test"})");
    EXPECT_EQ(Make("").GetWebHost(), "mine.test");
}

TEST_F(CServersTest, TheTlsLayerReadsTheRealmOnceInstalled) {
    CServers business = Make(R"({"realm":"tls.test"})");
    CServers other = Make(R"({"realm":"other.test"})");
    net::SetServerRealm(&business);
    EXPECT_EQ(net::GetServerRealm(), "tls.test");
    // "tls.test" is the businessTlsHost from Settings, and a realm equal to it is what makes the
    // login a business one.
    EXPECT_TRUE(IsBusinessTlsLogin());
    // Installing another object replaces the first, and both answers change with it.
    net::SetServerRealm(&other);
    EXPECT_EQ(net::GetServerRealm(), "other.test");
    EXPECT_FALSE(IsBusinessTlsLogin());
    // Uninstalled before the two local objects are destroyed, so that the TLS layer cannot be left
    // with a pointer to either.
    net::SetServerRealm(nullptr);
}

TEST_F(CServersTest, DiscoveryWalksTheFoundServersThenReturnsOnceToTheConfiguredOnes) {
    // Calls to DiscoverServiceHosts go through a cycle: the first server found, the second, the
    // configured addresses, then the first again. True means that a discovered server is in use;
    // false means that the configured addresses are back, not that the object has become unusable.
    CServers servers = Make(R"({"network":"acme","realm":"tls.test","login":"login.test:5222"})", kTwoServers);
    const std::filesystem::path list = ListFile(L"talvik Acme Cloud");

    ASSERT_TRUE(servers.DiscoverServiceHosts(&m_client));
    EXPECT_TRUE(servers.UsesDiscoveredAddress());
    EXPECT_EQ(servers.GetLoginAddress(), "10.0.0.2:5222");
    EXPECT_EQ(servers.GetLoadServerManager()->GetCurrentAddress(), "10.0.0.2:5222");
    // While a discovered server is in use, the saved list is emptied, so the file holds no address
    // of the configured login.
    EXPECT_EQ(test::ReadFileBytes(list), "{}");
    EXPECT_EQ(servers.GetProfilesAddress(), "p.found:443");
    EXPECT_EQ(servers.GetSearchAddress(), "s.found/find_channels");
    EXPECT_EQ(servers.GetTrendsAddress(), "t.found/channels-suggest/");

    ASSERT_TRUE(servers.DiscoverServiceHosts(&m_client));
    // The second token, "w10-0-0-3", has no port and gets the TLS port by the same rule as a
    // configured login.
    EXPECT_EQ(servers.GetLoginAddress(), "10.0.0.3:443");

    // Past the last server found, the login, the load server list and the service hosts all return
    // to the configuration together.
    EXPECT_FALSE(servers.DiscoverServiceHosts(&m_client));
    EXPECT_FALSE(servers.UsesDiscoveredAddress());
    EXPECT_EQ(servers.GetLoginAddress(), "login.test:5222");
    EXPECT_EQ(servers.GetLoadServerManager()->GetCurrentAddress(), "10.0.0.1:5222");
    // The file is filled again with the name as configured, while the manager's current address is
    // the resolved one.
    EXPECT_EQ(test::ReadFileBytes(list), R"({"primary":"login.test:5222","secondary":["login.test:5222"]})");
    EXPECT_EQ(servers.GetProfilesAddress(), "profiles.test:443");
    EXPECT_EQ(servers.GetSearchAddress(), "search.test/find_channels");

    // The return to the configured servers is a single stop; the next call starts over at the
    // first server found.
    ASSERT_TRUE(servers.DiscoverServiceHosts(&m_client));
    EXPECT_EQ(servers.GetLoginAddress(), "10.0.0.2:5222");
}

TEST_F(CServersTest, AKeptDiscoveryResultIsSearchedAgainAfterFiveMinutes) {
    // Times in milliseconds around the limit of 5 * 60 * 1000 = 300000. At exactly 300000 the kept
    // result still counts and the walk goes on to the second server; at 301000 a new search is
    // made.
    for (const std::uint64_t waited : {300000u, 301000u}) {
        SCOPED_TRACE(waited);
        // Created before the object, so that the times it takes are on the virtual clock and
        // Advance can age the result without real waiting.
        plat::ScopedVirtualClock clock;
        CServers servers = Make(R"({"network":"acme","realm":"tls.test","login":"login.test:5222"})", kTwoServers);
        ASSERT_TRUE(servers.DiscoverServiceHosts(&m_client));
        clock->Advance(waited);
        ASSERT_TRUE(servers.DiscoverServiceHosts(&m_client));
        // A new search starts again from the first server found.
        EXPECT_EQ(servers.GetLoginAddress(), waited > 300000 ? "10.0.0.2:5222" : "10.0.0.3:443");
    }
}

TEST_F(CServersTest, DiscoverySearchesThePagesOnlyForTheBusinessRealm) {
    test::ClearProxyEnvironment();
    // Edition and realm are separate switches: the edition changes the URL that is asked for, the
    // realm decides whether discovery looks at the pages at all.
    SetBusinessEdition(true);
    test::LoopbackHttpServer server([](const test::HttpRequestRecord&) {
        return test::TextReply("<p>#MBMB#w10-0-0-4:5222#w10-0-0-5:5222#MBMB#</p>");
    });
    ServiceHostSettings settings = Settings();
    settings.discovery.pages = {Utf8ToWide(server.Url("/servers"))};

    // There is no built-in text in these settings, so with the pages left out nothing can be found
    // and the configured login stays.
    CServers other(&m_log, R"({"network":"acme","realm":"other.test","login":"login.test:5222"})", settings);
    EXPECT_FALSE(other.DiscoverServiceHosts(&m_client));
    EXPECT_EQ(other.GetLoginAddress(), "login.test:5222");
    EXPECT_EQ(server.RequestCount(), 0u);

    CServers business(&m_log, R"({"network":"acme","realm":"tls.test","login":"login.test:5222"})", settings);
    EXPECT_TRUE(business.DiscoverServiceHosts(&m_client));
    // The second call steps to the second server of the result already held.
    EXPECT_TRUE(business.DiscoverServiceHosts(&m_client));
    EXPECT_EQ(business.GetLoginAddress(), "10.0.0.5:5222");
    // One search serves both steps; the business edition asks for the page with "w" appended.
    ASSERT_EQ(server.RequestCount(), 1u);
    EXPECT_EQ(server.Requests()[0].target, "/serversw");
    SetBusinessEdition(false);
}

TEST_F(CServersTest, AServiceFailureMovesEveryListStillAtItsFirstHostOnce) {
    CServers servers = Make(R"({"network":"acme"})", kTwoServers);
    // The entry found names a profiles, a search and a trends host, so one failure of the profile
    // service moves all three addresses.
    EXPECT_TRUE(servers.OnProfileServiceFailure(&m_client));
    EXPECT_EQ(m_sink->Count(L"Profile service failure"), 1u);
    EXPECT_EQ(servers.GetProfilesAddress(), "p.found:443");
    EXPECT_EQ(servers.GetSearchAddress(), "s.found/find_channels");
    EXPECT_EQ(servers.GetTrendsAddress(), "t.found/channels-suggest/");

    // The trends list has already left its first host, so the result is false and the addresses
    // stay as they are. The failure is still logged.
    EXPECT_FALSE(servers.OnTrendServiceFailure(&m_client));
    EXPECT_EQ(m_sink->Count(L"Trend service failure"), 1u);
    EXPECT_EQ(servers.GetProfilesAddress(), "p.found:443");
    EXPECT_EQ(servers.GetTrendsAddress(), "t.found/channels-suggest/");
}

TEST_F(CServersTest, AServiceFailureThatFindsNothingKeepsTheFirstHostsAndIsNotRepeated) {
    test::ClearProxyEnvironment();
    // Atomic because the server's handler may read it on another thread while the test sets it.
    std::atomic<bool> serving{false};
    test::LoopbackHttpServer server([&serving](const test::HttpRequestRecord&) {
        return test::TextReply(serving ? "#MBMB#w10-0-0-4:5222#pp-late#MBMB#" : "no tokens yet");
    });
    // The built-in text has no w token, so it yields no entry and the search ends without a
    // result.
    ServiceHostSettings settings = Settings(L"#MBMB#pnothing#MBMB#");
    settings.discovery.pages = {Utf8ToWide(server.Url("/servers"))};
    CServers servers(&m_log, R"({"network":"acme"})", settings);

    EXPECT_FALSE(servers.OnSearchServiceFailure(&m_client));
    EXPECT_EQ(m_sink->Count(L"Search service failure"), 1u);
    EXPECT_EQ(servers.GetProfilesAddress(), "profiles.test:443");
    EXPECT_EQ(servers.GetSearchAddress(), "search.test/find_channels");
    EXPECT_EQ(servers.GetTrendsAddress(), "trends.test/channels-suggest/");

    // Every list now holds a second candidate, so a later failure searches no more, though the page would answer.
    serving = true;
    const std::size_t requests = server.RequestCount();
    // If this call searched, the page would now offer "p.late" as the profiles host.
    EXPECT_FALSE(servers.OnProfileServiceFailure(&m_client));
    EXPECT_EQ(servers.GetProfilesAddress(), "profiles.test:443");
    EXPECT_EQ(server.RequestCount(), requests);
}

TEST_F(CServersTest, ALoadServerListOutlivesItsConfiguration) {
    // Shared ownership is what keeps the manager alive after its CServers object is destroyed at
    // the end of the inner block.
    std::shared_ptr<CLSManager> manager;
    {
        CServers servers = Make(R"({"network":"acme","login":"login.test:5222"})");
        manager = servers.GetLoadServerManager();
    }
    std::vector<CNetworkLocation> snapshot;
    manager->Snapshot(snapshot);
    EXPECT_EQ(Addresses(snapshot), (std::vector<std::string>{"10.0.0.1:5222"}));
    // The reset needs the login address and has to work from what the manager itself holds,
    // because the configuration is already gone.
    manager->ResetToLogin(false);
    EXPECT_EQ(manager->GetCurrentAddress(), "10.0.0.1:5222");
}

}  // namespace
