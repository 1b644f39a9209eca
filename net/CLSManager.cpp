/*
 * Keeps the list of server addresses to try, in order of preference, and mirrors it in a JSON
 * file. LoadConfig builds the list from the login address and the saved entries, and Snapshot
 * hands out those that resolve. SetDownloaded and ResetToLogin replace the list and the discovery
 * flag together and then save, while OnResult reorders the list in memory only. m_lock guards the
 * list, the flag and the loaded path; SaveConfig takes it itself, so its callers release it first.
 */
#include "net/CLSManager.h"

#include <algorithm>

#include "foundation/CLogger.h"
#include "foundation/NetworkAddressText.h"
#include "foundation/SettingsFolder.h"
#include "foundation/WholeFile.h"
#include "foundation/vocabulary/CaseFold.h"
#include "foundation/vocabulary/JsonEscape.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CConnectionSettings.h"
#include "net/GetAddrInf.h"
#include "net/LoadServerSource.h"
#include "net/ParseLocation.h"
#include "platform/system/Json.h"

namespace {

constexpr const wchar_t* kFileName = L"ls2.config";
// Both bounds are inclusive and count raw bytes, a byte order mark included. The "{}" that
// ConfigText writes for a discovered list has 2 bytes, so it is dropped before parsing and gives
// no saved entries.
constexpr std::size_t kSmallestFile = 11;
constexpr std::size_t kLargestFile = 65535;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::wstring Formatted(const CNetworkLocation& location) {
    return Utf8ToWide(FormatAddress(location.address, 0, false, true));
}

bool Contains(const std::vector<CNetworkLocation>& list, const CNetworkLocation& location) {
    return std::any_of(list.begin(), list.end(),
                       [&](const CNetworkLocation& entry) { return CConnectionSettings::Equals(entry, location); });
}

// The text is escaped before the quotes are added, so a quote inside it cannot end the JSON string
// early.
std::string Quoted(std::string text) {
    return "\"" + EscapeJsonString(text) + "\"";
}

}  // namespace

CLSManager::CLSManager(std::shared_ptr<const LoadServerSource> source, CLogger* log)
    : m_log(log), m_source(std::move(source)) {
    // m_configPath is still empty here, while the path it is compared with ends in the file name,
    // so this first call gets past the check and loads.
    LoadConfig();
}

CLSManager::~CLSManager() = default;

std::wstring CLSManager::GetConfigPath() const {
    return GetSettingsFolder(m_log, m_source->displayName.Get()) + kFileName;
}

void CLSManager::LoadConfig() {
    const std::wstring path = GetConfigPath();
    {
        // Comparing and storing the path form one locked step, so of several threads that see the
        // same new path only one rebuilds the list.
        THREAD_MISC::CGuard guard(m_lock);
        if (path == m_configPath) {
            return;
        }
        m_configPath = path;
    }
    const std::string login = m_source->loginAddress.Get();
    std::vector<CNetworkLocation> list(1);
    // A login that does not resolve still keeps its place at the front: the list never ends up
    // empty, and Snapshot tries the entry again.
    if (!ParseLocation(list.front(), login, m_log)) {
        Log(m_log, kLogError, L"failed to resolve config server %s, get ready to 0.0", Utf8ToWide(login));
    }
    list.front().tcp = true;
    AppendSavedList(path, login, list);
    THREAD_MISC::CGuard guard(m_lock);
    m_list.swap(list);
}

void CLSManager::AppendSavedList(const std::wstring& path, const std::string& login,
                                 std::vector<CNetworkLocation>& list) const {
    std::string bytes;
    if (!ReadWholeFile(path, bytes) || bytes.size() < kSmallestFile || bytes.size() > kLargestFile) {
        return;
    }
    std::string_view text = bytes;
    if (text.starts_with(kByteOrderMark)) {
        text.remove_prefix(kByteOrderMark.size());
    }
    Json::Value root;
    if (!plat::ParseJson(text, root) || !root.isObject()) {
        return;
    }
    // A missing key reads as null and fails the type checks. The file counts only when its primary
    // is the current login, ignoring case, so addresses saved for another login are not mixed in.
    const Json::Value& primary = root["primary"];
    const Json::Value& secondary = root["secondary"];
    if (!primary.isString() || !IsEqualNoCaseA(primary.asString(), login) || !secondary.isArray()) {
        return;
    }
    for (const Json::Value& element : secondary) {
        if (!element.isString()) {
            continue;
        }
        const std::string address = element.asString();
        CNetworkLocation location;
        if (!ParseLocation(location, address, m_log) || !location.IsUsable()) {
            Log(m_log, kLogError, L"failed to resolve loaded ls %s", Utf8ToWide(address));
            continue;
        }
        location.tcp = true;
        // SaveConfig writes every entry, which can include the login's own, so repeats are normal
        // here: with login A, a saved [A, B] adds just B.
        if (Contains(list, location)) {
            Log(m_log, kLogError, L"ls list already contains addr %s", Utf8ToWide(address));
            continue;
        }
        list.push_back(location);
    }
}

void CLSManager::SaveConfig() {
    const std::string login = m_source->loginAddress.Get();
    std::string text;
    {
        // Only the text is made under the lock; the disk is written after its release, so a slow
        // write does not hold up other threads.
        THREAD_MISC::CGuard guard(m_lock);
        text = ConfigText(login);
    }
    // Written whole or not at all: a crash never leaves half a list behind.
    WriteWholeFile(GetConfigPath(), text);
}

// A login "a" with entries "b" and "c" gives {"primary":"a","secondary":["b","c"]}. The entry's
// own text is preferred to its numeric address, so a host name is resolved afresh at the next
// load.
std::string CLSManager::ConfigText(const std::string& login) const {
    if (m_discovered) {
        return "{}";
    }
    std::string text = "{\"primary\":" + Quoted(login) + ",\"secondary\":[";
    for (std::size_t i = 0; i < m_list.size(); ++i) {
        const CNetworkLocation& entry = m_list[i];
        if (i != 0) {
            text += ',';
        }
        text += Quoted(entry.text.empty() ? FormatAddress(entry.address, 0, false, true) : entry.text);
    }
    return text + "]}";
}

std::string CLSManager::GetCurrentAddress() const {
    THREAD_MISC::CGuard guard(m_lock);
    return m_list.empty() ? std::string() : FormatAddress(m_list.front().address, 0, false, true);
}

void CLSManager::SetDownloaded(const CNetworkLocation& server, const std::vector<CNetworkLocation>& list,
                               bool discovered) {
    Log(m_log, kLogInfo, L"SetDownloaded for %s(%s)", Utf8ToWide(server.text), Formatted(server));
    std::vector<CNetworkLocation> fresh{server};
    fresh.front().tcp = true;
    // Each entry is copied because its flag is changed before the comparison. With three entries,
    // one of them equal to `server`, the summary below reads "1+3 => 3".
    for (CNetworkLocation location : list) {
        Log(m_log, kLogInfo, L"New downloaded ls %s(%s)", Utf8ToWide(location.text), Formatted(location));
        location.tcp = true;
        if (Contains(fresh, location)) {
            Log(m_log, kLogInfo, L"#2 ls list already contains addr %s(%s)", Utf8ToWide(location.text),
                Formatted(location));
            continue;
        }
        fresh.push_back(location);
    }
    Log(m_log, kLogInfo, L"SetDownloaded ls list: 1+%d => %d", static_cast<int>(list.size()),
        static_cast<int>(fresh.size()));
    {
        // The flag and the list change under one lock, so ConfigText cannot pair the new flag with
        // the old list.
        THREAD_MISC::CGuard guard(m_lock);
        m_discovered = discovered;
        m_list.swap(fresh);
    }
    SaveConfig();
}

void CLSManager::ResetToLogin(bool discovered) {
    const std::string login = m_source->loginAddress.Get();
    CNetworkLocation location;
    if (!ParseLocation(location, login, m_log)) {
        Log(m_log, kLogError, L"Failed to resolve changed server %s (%s) from new config, get ready to 0.0",
            Utf8ToWide(login), Utf8ToWide(location.text));
        // The log line above still uses the text left by ParseLocation, so the reset comes after
        // it. Keeping the login as text lets Snapshot resolve it later, and clearing `discovered`
        // makes SaveConfig write the login instead of "{}".
        location = CNetworkLocation();
        location.text = login;
        discovered = false;
    }
    location.tcp = true;
    {
        THREAD_MISC::CGuard guard(m_lock);
        m_discovered = discovered;
        m_list.assign(1, location);
    }
    SaveConfig();
}

void CLSManager::OnResult(const CNetworkLocation& address, bool failed) {
    if (failed) {
        Log(m_log, kLogError, L"ls %s has failed, move back", Formatted(address));
    }
    THREAD_MISC::CGuard guard(m_lock);
    // The new order is built under the lock because it derives from the current list; a list
    // swapped in meanwhile would be lost. From A, B, C, a success through C gives C, A, B, and a
    // failure of A gives B, C, A.
    std::vector<CNetworkLocation> reordered;
    if (!failed) {
        reordered.push_back(address);
    }
    std::copy_if(m_list.begin(), m_list.end(), std::back_inserter(reordered),
                 [&](const CNetworkLocation& entry) { return !CConnectionSettings::Equals(entry, address); });
    if (failed) {
        reordered.push_back(address);
    }
    m_list.swap(reordered);
}

void CLSManager::Snapshot(std::vector<CNetworkLocation>& output) {
    LoadConfig();
    THREAD_MISC::CGuard guard(m_lock);
    for (const CNetworkLocation& entry : m_list) {
        CNetworkLocation copy = entry;
        // Only the copy receives the address. The stored entry stays unresolved, so the next
        // snapshot looks its name up again.
        if (!copy.IsUsable() && GetAddrInf(m_log, copy.address, copy.text, "")) {
            copy.tcp = true;
        }
        if (copy.IsUsable()) {
            output.push_back(copy);
        }
    }
}
