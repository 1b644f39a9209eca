#include "foundation/CUserSettingsWin32.h"

#include <json/reader.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "audio/vocabulary/IHotKeyData.h"
#include "foundation/Autostart.h"
#include "foundation/CLogger.h"
#include "foundation/CaseFold.h"
#include "foundation/ClientUniqueId.h"
#include "foundation/FolderTree.h"
#include "foundation/MachineValues.h"
#include "foundation/PathText.h"
#include "foundation/PortableMode.h"
#include "foundation/ProcessFlags.h"
#include "foundation/RegistryStrings.h"
#include "foundation/SettingsFolder.h"
#include "foundation/StartOptions.h"
#include "foundation/TextConvert.h"
#include "foundation/TextEdit.h"
#include "foundation/WholeFile.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "platform/Thread.h"
#include "platform/ui/MessageBox.h"
#include "platform/Json.h"

namespace {

using THREAD_MISC::CGuard;

constexpr std::size_t kMaxSettingsFileSize = 1048576;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr const wchar_t* kUnreadableSuffix = L".unreadable";

constexpr std::int32_t kAutoUpdateModeOff = 2;

// While a policy applies, these keys take their values from the policy alone.
constexpr std::array<const char*, 14> kPolicyKeys{"serverHistory",
                                                  "adHocConversations",
                                                  "geotrackingEnabled",
                                                  "geotracking",
                                                  "geotrackingReportInterval",
                                                  "emergencyButtonChannelName",
                                                  "dontSavePassword",
                                                  "IdleTimeout",
                                                  "KeepAlive",
                                                  "MaxAlertRepeats",
                                                  "PresetupEnabled",
                                                  "EnableHistory",
                                                  "ProtectHistory",
                                                  "MaxHistorySize"};

std::wstring CacheFileName(const std::wstring& userName, const wchar_t* kind) {
    if (userName.empty()) {
        return kind;
    }
    std::wstring name = userName;
    SanitizeFileName(name);
    return name + L"'s " + kind;
}

// The whole content of a settings file, or false when it is no file that opens (`missing`) or is too large.
bool ReadSettingsBytes(const std::filesystem::path& path, std::string& bytes, bool* missing) {
    std::error_code error;
    const bool regular = std::filesystem::is_regular_file(path, error);
    const std::unique_ptr<std::FILE, decltype(&std::fclose)> file(regular ? std::fopen(path.c_str(), "rb") : nullptr,
                                                                  std::fclose);
    *missing = !file;
    const auto size = file ? std::filesystem::file_size(path, error) : 0;
    if (!file || error || size >= kMaxSettingsFileSize) {
        return false;
    }
    bytes.resize(size);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
    return !std::ferror(file.get());
}

bool ParseSettingsObject(std::string_view text, Json::Value* root) {
    if (text.starts_with(kByteOrderMark)) {
        text.remove_prefix(kByteOrderMark.size());
    }
    return plat::ParseJson(text, *root) && root->isObject();
}

void MergePolicy(const Json::Value& policy, Json::Value& root) {
    for (const std::string& name : policy.getMemberNames()) {
        root[name] = policy[name];
    }
    for (const char* key : kPolicyKeys) {
        if (!policy.isMember(key)) {
            root.removeMember(key);
        }
    }
}

}  // namespace

CUserSettingsWin32::CUserSettingsWin32(CLogger* log, std::wstring_view folderName, std::wstring_view runValueName)
    : m_log(log), m_runValueName(runValueName) {
    ResetToDefaults();
    ConfirmRequestedReset(folderName);
    m_folder = ::GetSettingsFolder(log, folderName);
    CGuard guard(m_lock);
    m_values.EnterDefaultSoundFiles();
    SetSettingsMigrated(false);
}

CUserSettingsWin32::~CUserSettingsWin32() {
    WriteAndClearModified();
}

// Lifecycle.

std::wstring CUserSettingsWin32::GetSettingsFolder() const {
    return m_folder;
}

bool CUserSettingsWin32::Save(const std::wstring& path) {
    return path.empty() ? WriteAndClearModified() : WriteSettingsFile(path);
}

void CUserSettingsWin32::SetModified() {
    m_modified = true;
}

void CUserSettingsWin32::ClearModified() {
    m_modified = false;
}

void CUserSettingsWin32::Load(const std::wstring& path, const Json::Value& policy) {
    CGuard guard(m_lock);
    WriteAndClearModified();
    ReadSettingsFile(path, policy);
    // These codec parameters count as absent again unless a policy holds them.
    for (auto [key, setting] : {std::pair{"CodecSamplesPerSecond", &m_values.codecSamplesPerSecond},
                                {"CodecBitrate", &m_values.codecBitrate},
                                {"AmrBitrate", &m_values.amrBitrate}}) {
        if (!policy.isObject() || policy[key].isNull()) {
            *setting = {0, false};
        }
    }
    if (policy.isObject()) {
        m_modified = true;
        WriteAndClearModified();
    }
    if (IsAutoUpdateDisabled() && m_values.autoUpdateMode != kAutoUpdateModeOff) {
        m_values.autoUpdateMode = kAutoUpdateModeOff;
        m_modified = true;
        WriteAndClearModified();
    }
}

bool CUserSettingsWin32::SettingsFileExists() const {
    const plat::DWORD attributes = plat::GetFileAttributes(PathFromText(GetSettingsFilePath()));
    return attributes != plat::INVALID_FILE_ATTRIBUTES && attributes != plat::FILE_ATTRIBUTE_DIRECTORY;
}

std::wstring CUserSettingsWin32::GetSettingsFilePath() const {
    const std::wstring instance = GetInstanceName();
    return m_folder + (instance.empty() ? L"" : instance + L"_") + GetSettingsFileName();
}

bool CUserSettingsWin32::IsInstanceName(std::wstring_view name) const {
    return name == GetInstanceName();
}

void CUserSettingsWin32::ResetToDefaults() {
    CGuard guard(m_lock);
    m_values.Reset();
    m_modified = false;
}

bool CUserSettingsWin32::WriteAndClearModified() {
    CGuard guard(m_lock);
    if (!WriteSettingsFile(L"")) {
        return false;
    }
    m_modified = false;
    return true;
}

// The user asked at start to reset everything: the old settings folder goes, once the user confirms.
void CUserSettingsWin32::ConfirmRequestedReset(std::wstring_view folderName) {
    std::wstring roaming;
    if (!TakeSettingsResetRequest() || IsPortableMode() || !GetAppDataFolder(m_log, roaming, true)) {
        return;
    }
    const std::filesystem::path folder =
        PathFromText(WithTrailingSlash(roaming) + SettingsFolderNameOrDefault(folderName));
    std::error_code error;
    if (std::filesystem::is_directory(folder, error) &&
        plat::MessageBox(nullptr,
                         L"Choose YES to remove all Orvan settings, history data and cache.\r\nThis cannot be undone!",
                         L"Confirm Orvan reset", plat::MB_YESNO | plat::MB_ICONWARNING) == plat::IDYES) {
        DeleteFolderTree(folder);
    }
}

// The reader.

bool CUserSettingsWin32::ReadSettingsFile(const std::wstring& path, const Json::Value& policy) {
    const std::wstring file = path.empty() ? GetSettingsFilePath() : path;
    std::string bytes;
    bool missing = false;
    Json::Value root;
    if (!ReadSettingsBytes(PathFromText(file), bytes, &missing) || !ParseSettingsObject(bytes, &root)) {
        if (missing) {
            return true;
        }
        KeepUnreadableFileAside(file);
        return false;
    }
    if (policy.isObject()) {
        MergePolicy(policy, root);
    }
    CGuard guard(m_lock);
    if (m_values.Read(root, m_log)) {
        m_modified = true;
    }
    if (m_values.clientUniqueId.empty()) {
        GetClientUniqueId();
    }
    return true;
}

// A settings file that is not read would be overwritten by the next write; it is kept under another name instead.
void CUserSettingsWin32::KeepUnreadableFileAside(const std::wstring& path) {
    if (path != GetSettingsFilePath()) {
        return;
    }
    const std::wstring aside = path + kUnreadableSuffix;
    std::error_code error;
    std::filesystem::rename(PathFromText(path), PathFromText(aside), error);
    if (m_log) {
        Log(m_log, 2, L"The settings file %s cannot be read; %s", path,
            error ? L"it could not be kept aside" : L"kept as " + aside);
    }
}

// The writer.

bool CUserSettingsWin32::WriteSettingsFile(const std::wstring& path) {
    CGuard guard(m_lock);
    if (!m_modified) {
        return true;
    }
    const std::wstring file = path.empty() ? GetSettingsFilePath() : path;
    plat::FileWriteFailure failure = plat::FileWriteFailure::None;
    if (plat::WriteFileAtomically(PathFromText(file), std::string(kByteOrderMark) + m_values.Write(m_log), &failure)) {
        return true;
    }
    if (m_log) {
        if (failure == plat::FileWriteFailure::Write) {
            Log(m_log, 2, L"Failed to write to file: %08X", plat::GetLastError());
        } else {
            Log(m_log, 2, L"Failed to open settings file %s: %08X", file, plat::GetLastError());
        }
    }
    return false;
}

// The cache files.

std::wstring CUserSettingsWin32::GetBuddyListFilePath(const std::wstring& userName) const {
    return m_folder + CacheFileName(userName, L"buddylist");
}

std::wstring CUserSettingsWin32::GetAdHocListFilePath(const std::wstring& userName) const {
    return m_folder + CacheFileName(userName, L"ahlist");
}

bool CUserSettingsWin32::LoadBuddyListFile(const std::wstring& userName, std::string& bytes) {
    bytes.clear();
    return ReadWholeFile(GetBuddyListFilePath(userName), bytes);
}

bool CUserSettingsWin32::SaveBuddyListFile(const std::wstring& userName, const std::string& bytes) {
    return WriteWholeFile(GetBuddyListFilePath(userName), bytes);
}

bool CUserSettingsWin32::LoadAdHocListFile(const std::wstring& userName, std::string& bytes) {
    bytes.clear();
    return !GetAdHocsRestricted() && ReadWholeFile(GetAdHocListFilePath(userName), bytes);
}

bool CUserSettingsWin32::SaveAdHocListFile(const std::wstring& userName, const std::string& bytes) {
    return !GetAdHocsRestricted() && WriteWholeFile(GetAdHocListFilePath(userName), bytes);
}

// Autostart and machine-wide values.

bool CUserSettingsWin32::IsAutostartEnabled() {
    std::wstring command;
    if (!GetCurrentUserRegistryString(m_runValueName.c_str(), kRunKeyPath, command) || command.empty()) {
        return false;
    }
    const std::wstring current = GetAutostartCommand();
    if (!IsEqualNoCase(command, current)) {
        SetCurrentUserRegistryString(m_runValueName.c_str(), kRunKeyPath, current);
    }
    return true;
}

bool CUserSettingsWin32::SetAutostart(bool enable) {
    if (enable) {
        return !IsPortableMode() &&
               SetCurrentUserRegistryString(m_runValueName.c_str(), kRunKeyPath, GetAutostartCommand());
    }
    plat::HKEY key = nullptr;
    if (m_runValueName.empty() || plat::RegOpenKeyEx(plat::HKEY_CURRENT_USER, WideToUtf8(kRunKeyPath),
                                                     plat::KEY_SET_VALUE, &key) != plat::ERROR_SUCCESS) {
        return false;
    }
    const bool deleted = plat::RegDeleteValue(key, WideToUtf8(m_runValueName)) == plat::ERROR_SUCCESS;
    plat::RegCloseKey(key);
    return deleted;
}

bool CUserSettingsWin32::IsAutoUpdateDisabled() const {
    return IsAutoUpdateDisabledByMachine();
}

// Values.

template <class T>
T CUserSettingsWin32::Get(const T& member) const {
    CGuard guard(m_lock);
    return member;
}

template <class T>
bool CUserSettingsWin32::Store(T& member, const T& value) {
    CGuard guard(m_lock);
    if (member == value) {
        return false;
    }
    member = value;
    m_modified = true;
    return true;
}

bool CUserSettingsWin32::StoreHotKey(std::shared_ptr<IHotKeyData>& member, std::shared_ptr<IHotKeyData> key) {
    CGuard guard(m_lock);
    if (!key) {
        key = CUserSettingsValues::MakeSimpleHotKey(0);
    }
    if (!HotKeyDataEquals(member, key)) {
        member = std::move(key);
        m_modified = true;
    }
    return true;
}

template <class T, class IsValid>
void CUserSettingsWin32::ApplyDefault(COptionalSetting<T>& setting, T value, IsValid isValid) {
    CGuard guard(m_lock);
    if (setting.present && isValid(setting.value)) {
        return;
    }
    setting = {value, true};
    m_modified = true;
}

CUserSettings::TextSet CUserSettingsWin32::GetBlockedGroups() const {
    return Get(m_values.blockedGroups);
}

void CUserSettingsWin32::SetBlockedGroups(const TextSet& groups) {
    Store(m_values.blockedGroups, groups);
}

bool CUserSettingsWin32::GetAdHocsRestricted() const {
    return Get(m_values.adHocsRestricted);
}

void CUserSettingsWin32::SetAdHocsRestricted(bool restricted) {
    Store(m_values.adHocsRestricted, restricted);
}

std::wstring CUserSettingsWin32::GetUsername() const {
    return Get(m_values.username);
}

void CUserSettingsWin32::SetUsername(const std::wstring& name) {
    Store(m_values.username, name);
}

std::wstring CUserSettingsWin32::GetPassword() const {
    return Get(m_values.password);
}

void CUserSettingsWin32::SetPassword(const std::wstring& password) {
    Store(m_values.password, password);
}

CUserSettings::TextSet CUserSettingsWin32::GetUserlist() const {
    return Get(m_values.userlist);
}

void CUserSettingsWin32::SetUserlist(const TextSet& names) {
    Store(m_values.userlist, names);
}

bool CUserSettingsWin32::GetAutoLogin() const {
    return Get(m_values.autoLogin);
}

bool CUserSettingsWin32::SetAutoLogin(bool on) {
    Store(m_values.autoLogin, on);
    return true;
}

bool CUserSettingsWin32::GetAllowMultipleInstances() const {
    return Get(m_values.allowMultipleInstances);
}

void CUserSettingsWin32::SetAllowMultipleInstances(bool allow) {
    Store(m_values.allowMultipleInstances, allow);
}

std::uint32_t CUserSettingsWin32::GetKeepAlive() const {
    return Get(m_values.keepAlive);
}

bool CUserSettingsWin32::GetEnableHistory() const {
    return Get(m_values.enableHistory);
}

void CUserSettingsWin32::SetEnableHistory(bool enable) {
    Store(m_values.enableHistory, enable);
}

std::uint32_t CUserSettingsWin32::GetMaxHistorySize() const {
    return Get(m_values.maxHistorySize);
}

std::uint32_t CUserSettingsWin32::GetIdleTimeout() const {
    return Get(m_values.idleTimeout);
}

std::shared_ptr<IHotKeyData> CUserSettingsWin32::MakeDefaultHotKeySpeak() const {
    return CUserSettingsValues::MakeSimpleHotKey(CUserSettingsValues::kHotKeySpeak);
}

std::shared_ptr<IHotKeyData> CUserSettingsWin32::MakeDefaultHotKeyLock() const {
    return CUserSettingsValues::MakeSimpleHotKey(CUserSettingsValues::kHotKeyLock);
}

std::shared_ptr<IHotKeyData> CUserSettingsWin32::MakeDefaultHotKeyReplay() const {
    return CUserSettingsValues::MakeSimpleHotKey(CUserSettingsValues::kHotKeyReplay);
}

std::shared_ptr<IHotKeyData> CUserSettingsWin32::MakeDefaultHotKeyChorus() const {
    return CUserSettingsValues::MakeSimpleHotKey(CUserSettingsValues::kHotKeyChorus);
}

std::shared_ptr<IHotKeyData> CUserSettingsWin32::MakeDefaultHotKeyAC() const {
    return CUserSettingsValues::MakeSimpleHotKey(CUserSettingsValues::kHotKeyAC);
}

std::shared_ptr<IHotKeyData> CUserSettingsWin32::GetHotKeySpeak() const {
    return Get(m_values.hotKeySpeak);
}

bool CUserSettingsWin32::SetHotKeySpeak(std::shared_ptr<IHotKeyData> key) {
    return StoreHotKey(m_values.hotKeySpeak, std::move(key));
}

std::shared_ptr<IHotKeyData> CUserSettingsWin32::GetHotKeyLock() const {
    return Get(m_values.hotKeyLock);
}

bool CUserSettingsWin32::SetHotKeyLock(std::shared_ptr<IHotKeyData> key) {
    return StoreHotKey(m_values.hotKeyLock, std::move(key));
}

std::shared_ptr<IHotKeyData> CUserSettingsWin32::GetHotKeyReplay() const {
    return Get(m_values.hotKeyReplay);
}

bool CUserSettingsWin32::SetHotKeyReplay(std::shared_ptr<IHotKeyData> key) {
    return StoreHotKey(m_values.hotKeyReplay, std::move(key));
}

std::shared_ptr<IHotKeyData> CUserSettingsWin32::GetHotKeyChorus() const {
    return Get(m_values.hotKeyChorus);
}

bool CUserSettingsWin32::SetHotKeyChorus(std::shared_ptr<IHotKeyData> key) {
    return StoreHotKey(m_values.hotKeyChorus, std::move(key));
}

std::shared_ptr<IHotKeyData> CUserSettingsWin32::GetHotKeyAC() const {
    return Get(m_values.hotKeyAC);
}

bool CUserSettingsWin32::SetHotKeyAC(std::shared_ptr<IHotKeyData> key) {
    return StoreHotKey(m_values.hotKeyAC, std::move(key));
}

std::string CUserSettingsWin32::GetProxyAuthPassword() const {
    return Get(m_values.proxyAuthPassword);
}

bool CUserSettingsWin32::SetProxyAuthPassword(const std::string& password) {
    return Store(m_values.proxyAuthPassword, password);
}

std::int32_t CUserSettingsWin32::GetAutoUpdateMode() const {
    return Get(m_values.autoUpdateMode);
}

void CUserSettingsWin32::SetAutoUpdateMode(std::int32_t mode) {
    Store(m_values.autoUpdateMode, mode);
}

std::wstring CUserSettingsWin32::GetSoundPath(int id) const {
    CGuard guard(m_lock);
    const auto entry = m_values.soundFiles.find(id);
    return entry == m_values.soundFiles.end() ? std::wstring() : entry->second;
}

void CUserSettingsWin32::SetSoundPath(int id, const std::wstring& path) {
    CGuard guard(m_lock);
    const auto entry = m_values.soundFiles.find(id);
    if (entry == m_values.soundFiles.end() || entry->second != path) {
        m_values.soundFiles[id] = path;
        m_modified = true;
    }
}

std::uint32_t CUserSettingsWin32::GetCodecSamplesPerSecond() const {
    return Get(m_values.codecSamplesPerSecond).value;
}

std::uint32_t CUserSettingsWin32::GetCodecPacketsPerSecond() const {
    return Get(m_values.codecPacketsPerSecond).value;
}

std::uint32_t CUserSettingsWin32::GetCodecBitrate() const {
    return Get(m_values.codecBitrate).value;
}

std::uint32_t CUserSettingsWin32::GetCodecQuality() const {
    return Get(m_values.codecQuality).value;
}

std::uint32_t CUserSettingsWin32::GetCodecComplexity() const {
    return Get(m_values.codecComplexity).value;
}

std::uint32_t CUserSettingsWin32::GetCodecPacketLossRate() const {
    return Get(m_values.codecPacketLossRate).value;
}

bool CUserSettingsWin32::GetCodecEnableVbr() const {
    return Get(m_values.codecEnableVbr).value;
}

std::uint32_t CUserSettingsWin32::GetAmrPacketsPerSecond() const {
    return Get(m_values.amrPacketsPerSecond).value;
}

std::uint32_t CUserSettingsWin32::GetAmrBitrate() const {
    return Get(m_values.amrBitrate).value;
}

bool CUserSettingsWin32::GetAmrEnableDtx() const {
    return Get(m_values.amrEnableDtx).value;
}

std::uint32_t CUserSettingsWin32::GetBufferMargin() const {
    return Get(m_values.bufferMargin).value;
}

std::uint32_t CUserSettingsWin32::GetBufferThreshold() const {
    return Get(m_values.bufferThreshold).value;
}

void CUserSettingsWin32::DefaultCodecSamplesPerSecond(std::uint32_t value) {
    ApplyDefault(m_values.codecSamplesPerSecond, value,
                 [](std::uint32_t v) { return v == 8000 || v == 16000 || v == 32000; });
}

void CUserSettingsWin32::DefaultCodecPacketsPerSecond(std::uint32_t value) {
    ApplyDefault(m_values.codecPacketsPerSecond, value, [](std::uint32_t v) { return v >= 5 && v <= 50; });
}

void CUserSettingsWin32::DefaultCodecBitrate(std::uint32_t value) {
    ApplyDefault(m_values.codecBitrate, value, [](std::uint32_t) { return true; });
}

void CUserSettingsWin32::DefaultCodecQuality(std::uint32_t value) {
    ApplyDefault(m_values.codecQuality, value, [](std::uint32_t v) { return v <= 10; });
}

void CUserSettingsWin32::DefaultCodecComplexity(std::uint32_t value) {
    ApplyDefault(m_values.codecComplexity, value, [](std::uint32_t v) { return v <= 10; });
}

void CUserSettingsWin32::DefaultCodecPacketLossRate(std::uint32_t value) {
    ApplyDefault(m_values.codecPacketLossRate, value, [](std::uint32_t v) { return v <= 100; });
}

void CUserSettingsWin32::DefaultCodecEnableVbr(bool value) {
    ApplyDefault(m_values.codecEnableVbr, value, [](bool) { return true; });
}

void CUserSettingsWin32::DefaultAmrPacketsPerSecond(std::uint32_t value) {
    ApplyDefault(m_values.amrPacketsPerSecond, value, [](std::uint32_t v) { return v >= 5 && v <= 50; });
}

void CUserSettingsWin32::DefaultAmrBitrate(std::uint32_t value) {
    ApplyDefault(m_values.amrBitrate, value, [](std::uint32_t v) { return v != 0; });
}

void CUserSettingsWin32::DefaultAmrEnableDtx(bool value) {
    ApplyDefault(m_values.amrEnableDtx, value, [](bool) { return true; });
}

bool CUserSettingsWin32::GetPresetupEnabled(bool alone) const {
    CGuard guard(m_lock);
    return m_values.presetupEnabled && (alone || !m_values.serverHistory);
}

void CUserSettingsWin32::SetPresetupEnabled(bool enabled) {
    Store(m_values.presetupEnabled, enabled);
}

bool CUserSettingsWin32::GetProtectHistory() const {
    return Get(m_values.protectHistory);
}

bool CUserSettingsWin32::HasMaxAlertRepeats() const {
    return GetMaxAlertRepeats() != 0;
}

std::uint32_t CUserSettingsWin32::GetMaxAlertRepeats() const {
    return Get(m_values.maxAlertRepeats);
}

std::string CUserSettingsWin32::GetClientUniqueId() {
    CGuard guard(m_lock);
    if (m_values.clientUniqueId.empty()) {
        m_values.clientUniqueId = MakeClientUniqueId();
    }
    return m_values.clientUniqueId;
}

bool CUserSettingsWin32::GetDontSavePassword() const {
    return Get(m_values.dontSavePassword);
}

void CUserSettingsWin32::SetDontSavePassword(bool dontSave) {
    Store(m_values.dontSavePassword, dontSave);
}

bool CUserSettingsWin32::GetServerHistory() const {
    return Get(m_values.serverHistory);
}

bool CUserSettingsWin32::GetAdHocConversations() const {
    return Get(m_values.adHocConversations);
}

bool CUserSettingsWin32::GetGeotrackingEnabled() const {
    return Get(m_values.geotrackingEnabled);
}

std::uint32_t CUserSettingsWin32::GetGeotrackingReportInterval() const {
    return Get(m_values.geotrackingReportInterval);
}

bool CUserSettingsWin32::GetGeotracking() const {
    return Get(m_values.geotracking);
}

std::wstring CUserSettingsWin32::GetEmergencyButtonChannelName() const {
    return Get(m_values.emergencyButtonChannelName);
}
