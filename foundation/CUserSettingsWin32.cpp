/*
 * Loads, saves and holds the client's settings, and looks after the cache files and the autostart
 * entry beside them. A load writes pending changes first, then reads the JSON file, lays the
 * policy over it and hands the result to m_values. Setters change m_values under m_lock and raise
 * m_modified, and the next save, load or the destructor turns that flag into a write. Construction
 * has a fixed order: defaults, then a requested reset of the old folder, then the choice of the
 * folder that the file paths build on. Codec defaults belong after a load, because the load clears
 * three of those parameters.
 */
#include "foundation/CUserSettingsWin32.h"

#include <json/reader.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <tuple>

#include "audio/vocabulary/IHotKeyData.h"
#include "foundation/Autostart.h"
#include "foundation/CLogger.h"
#include "foundation/ClientUniqueId.h"
#include "foundation/FolderTree.h"
#include "foundation/GatewayDefaults.h"
#include "foundation/MachineValues.h"
#include "foundation/PathText.h"
#include "foundation/PortableMode.h"
#include "foundation/ProcessFlags.h"
#include "foundation/RegistryStrings.h"
#include "foundation/SettingsFolder.h"
#include "foundation/StartOptions.h"
#include "foundation/TextEdit.h"
#include "foundation/WholeFile.h"
#include "foundation/vocabulary/CaseFold.h"
#include "foundation/vocabulary/TextConvert.h"
#include "platform/kernel/Thread.h"
#include "platform/system/Files.h"
#include "platform/system/Json.h"
#include "platform/system/Registry.h"
#include "platform/toolkit/dialog/MessageBox.h"

namespace {

using THREAD_MISC::CGuard;

// A file of this size or more is refused: 1048575 bytes still load, 1048576 do not. The bound
// keeps a damaged or wrong file from being read whole into memory.
constexpr std::size_t kMaxSettingsFileSize = 1048576;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Goes after the complete file name, extension included, so the file kept aside lies in the same
// folder as the settings file.
constexpr const wchar_t* kUnreadableSuffix = L".unreadable";

// Load forces this mode when updates are disabled for the whole machine.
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

// Gives the bare file name; the callers put the folder in front. For the user "ann" and the kind
// "buddylist" the result is "ann's buddylist".
std::wstring CacheFileName(const std::wstring& userName, const wchar_t* kind) {
    if (userName.empty()) {
        return kind;
    }
    // A copy, because SanitizeFileName edits its argument in place and the caller's name must stay
    // as it is.
    std::wstring name = userName;
    SanitizeFileName(name);
    return name + L"'s " + kind;
}

// The whole content of a settings file, or false when it is no file that opens (`missing`) or is too large.
bool ReadSettingsBytes(const std::filesystem::path& path, std::string& bytes, bool* missing) {
    std::error_code error;
    // Directories, pipes and devices are ruled out before the open, since opening or reading one
    // of them could block or fail.
    const bool regular = std::filesystem::is_regular_file(path, error);
    // The "e" in the mode keeps the descriptor from being inherited by a program started from this
    // process. The unique_ptr closes the file on each return path and does not call fclose for a
    // null pointer.
    const std::unique_ptr<std::FILE, decltype(&std::fclose)> file(regular ? std::fopen(path.c_str(), "rbe") : nullptr,
                                                                  std::fclose);
    *missing = !file;
    // A failing file_size sets `error`, which the next condition tests before the size is used for
    // the buffer.
    const auto size = file ? std::filesystem::file_size(path, error) : 0;
    if (!file || error || size >= kMaxSettingsFileSize) {
        return false;
    }
    bytes.resize(size);
    // The outer resize cuts the buffer to the bytes really read, in case the file shrank after its
    // size was taken: 500 announced and 480 read leave 480 bytes, not 20 zero bytes at the end
    // that would spoil the JSON.
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
    // A short count alone is no failure here; a read error is.
    return !std::ferror(file.get());
}

// Takes text with or without the byte-order mark that the writer puts in front. Valid JSON that is
// not an object, such as [] or 5, is refused, because the settings are looked up by key.
bool ParseSettingsObject(std::string_view text, Json::Value* root) {
    if (text.starts_with(kByteOrderMark)) {
        text.remove_prefix(kByteOrderMark.size());
    }
    return plat::ParseJson(text, *root) && root->isObject();
}

// Lays the policy over the file's values. A policy value replaces the file's value under that name
// whole; nested objects are not merged member by member. With {"IdleTimeout":30,"KeepAlive":60} in
// the file and {"IdleTimeout":10} as the policy, IdleTimeout becomes 10 and KeepAlive is removed.
void MergePolicy(const Json::Value& policy, Json::Value& root) {
    for (const std::string& name : policy.getMemberNames()) {
        root[name] = policy[name];
    }
    // Removing the key, rather than leaving the file's value, keeps a user from setting a
    // policy-controlled value by editing the file. Keys outside the list stay as the file has them
    // unless the policy names them.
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
    // Comes before the folder is decided, so that a confirmed reset has removed the old folder by
    // the time GetSettingsFolder looks for one.
    ConfirmRequestedReset(folderName);
    m_folder = ::GetSettingsFolder(log, folderName);
    CGuard guard(m_lock);
    m_values.EnterDefaultSoundFiles();
    foundation::SetSettingsMigrated(false);
}

// A destructor has no result to give, so a failed last write shows only in the log.
CUserSettingsWin32::~CUserSettingsWin32() {
    WriteAndClearModified();
}

void CUserSettingsWin32::SetLocationTextParser(LocationTextParser parser) {
    CGuard guard(m_lock);
    m_locationParser = std::move(parser);
}

void CUserSettingsWin32::SetGatewaySoundDevices(std::shared_ptr<IGatewaySoundDevices> devices) {
    CGuard guard(m_lock);
    m_gatewaySoundDevices = std::move(devices);
}

// Lifecycle.

std::wstring CUserSettingsWin32::GetSettingsFolder() const {
    // Needs no lock: m_folder is set in the constructor and not changed afterwards.
    return m_folder;
}

// Only the save to the settings file clears the modified flag. A copy written to an explicit path
// leaves it set, so the settings file still gets the same changes later. With nothing modified,
// both ways return true without writing.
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
    // Pending changes go to the settings file before the values in memory are replaced; otherwise
    // they would be lost. The lock is already held here, which works because it is re-entrant.
    WriteAndClearModified();
    // The result is not used: after an unreadable file the values in memory stay, and the steps
    // below still run.
    ReadSettingsFile(path, policy);
    // These codec parameters count as absent again unless a policy holds them.
    for (auto [key, setting] : {std::pair{"CodecSamplesPerSecond", &m_values.codecSamplesPerSecond},
                                {"CodecBitrate", &m_values.codecBitrate},
                                {"AmrBitrate", &m_values.amrBitrate}}) {
        // The getters give 0 for these until the encoder defaults are applied. A file value of
        // 12000 for CodecBitrate becomes {0, false}, and DefaultCodecBitrate then fills it in; if
        // the policy holds the key, the value that was read stays.
        if (!policy.isObject() || policy[key].isNull()) {
            *setting = {0, false};
        }
    }
    // Forces a write even if no value differs, so that the file on disk is brought into line with
    // the policy at once.
    if (policy.isObject()) {
        m_modified = true;
        WriteAndClearModified();
    }
    // Applied after the read, since the file may bring back another mode. Testing the mode first
    // avoids a write at each load once it is off.
    if (IsAutoUpdateDisabled() && m_values.autoUpdateMode != kAutoUpdateModeOff) {
        m_values.autoUpdateMode = kAutoUpdateModeOff;
        m_modified = true;
        WriteAndClearModified();
    }
}

// The device lists are taken before the lock, and the volumes set after it: the sound system may take its time.
bool CUserSettingsWin32::SetOrvanGatewayDefaults(const std::wstring& port) {
    if (port.empty()) {
        return false;
    }
    // This copy of the shared pointer keeps the device object alive through the calls below, even
    // if another thread sets a different one meanwhile.
    const std::shared_ptr<IGatewaySoundDevices> sound = Get(m_gatewaySoundDevices);
    const auto playback = sound ? sound->ListDevices(SoundDirection::Playback) : std::vector<GatewaySoundDevice>();
    const auto recording = sound ? sound->ListDevices(SoundDirection::Recording) : std::vector<GatewaySoundDevice>();
    GatewayDeviceChoice choice;
    {
        CGuard guard(m_lock);
        // The check and the change happen under one lock, so no other thread can alter the
        // settings between them. When no defaults are required, neither the flag nor a volume is
        // touched.
        if (!CheckDefaultsRequired(m_values, playback, recording, port, m_log)) {
            return false;
        }
        Log(m_log, kLogInfo, L"SetOrvanGatewayDefaults will load OG defaults");
        choice = foundation::ApplyGatewayDefaults(m_values, playback, recording, port);
        m_modified = true;
    }
    if (choice.playback) {
        sound->SetVolume(SoundDirection::Playback, *choice.playback, kGatewayPlaybackVolume);
    }
    // Needs both a chosen recording device and a volume; if either is absent, the device keeps the
    // level it has.
    if (const auto volume = foundation::GatewayRecordingVolume(); choice.recording && volume) {
        sound->SetVolume(SoundDirection::Recording, *choice.recording, *volume);
    }
    return true;
}

bool CUserSettingsWin32::SettingsFileExists() const {
    const plat::DWORD attributes = plat::GetFileAttributes(foundation::PathFromText(GetSettingsFilePath()));
    return attributes != plat::INVALID_FILE_ATTRIBUTES && attributes != plat::FILE_ATTRIBUTE_DIRECTORY;
}

// With the instance "two" the name becomes "two_" and the usual file name, so that each instance
// has settings of its own. The cache files carry no such prefix.
std::wstring CUserSettingsWin32::GetSettingsFilePath() const {
    const std::wstring instance = foundation::GetInstanceName();
    return m_folder + (instance.empty() ? L"" : instance + L"_") + GetSettingsFileName();
}

// An empty name matches when the program runs without an instance name.
bool CUserSettingsWin32::IsInstanceName(std::wstring_view name) const {
    return name == foundation::GetInstanceName();
}

// The flag is cleared along with the values, so a reset by itself does not overwrite the settings
// file with defaults; that takes a later change.
void CUserSettingsWin32::ResetToDefaults() {
    CGuard guard(m_lock);
    m_values.Reset();
    m_modified = false;
}

// One lock spans the write and the clearing of the flag. Otherwise a Store from another thread
// could fall between the two, and its change would be marked as saved without being in the file.
// After a failed write the flag stays set, so the next save tries again.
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
    // The request is taken first, before the other conditions are looked at. In portable mode, or
    // without a roaming folder, nothing is deleted and the user is not asked.
    if (!foundation::TakeSettingsResetRequest() || IsPortableMode() || !GetAppDataFolder(m_log, roaming, true)) {
        return;
    }
    // The path is worked out here from the roaming folder, because m_folder is still empty at this
    // point of the construction.
    const std::filesystem::path folder = foundation::PathFromText(foundation::WithTrailingSlash(roaming) +
                                                                  foundation::SettingsFolderNameOrDefault(folderName));
    std::error_code error;
    // The question appears only if there is a folder to remove, and any answer other than YES
    // leaves it alone.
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
    if (!ReadSettingsBytes(foundation::PathFromText(file), bytes, &missing) || !ParseSettingsObject(bytes, &root)) {
        // No file is the normal case at a first start: the defaults in memory stand, and there is
        // nothing to keep aside.
        if (missing) {
            return true;
        }
        KeepUnreadableFileAside(file);
        return false;
    }
    // The merge works on the local JSON tree, so the lock is not needed until the values
    // themselves change.
    if (policy.isObject()) {
        MergePolicy(policy, root);
    }
    CGuard guard(m_lock);
    // When Read returns true, the values are marked for writing, so that memory and file agree
    // again after the next save.
    if (m_values.Read(root, m_log, m_locationParser)) {
        m_modified = true;
    }
    if (m_values.clientUniqueId.empty()) {
        GetClientUniqueId();
    }
    return true;
}

// A settings file that is not read would be overwritten by the next write; it is kept under another name instead.
void CUserSettingsWin32::KeepUnreadableFileAside(const std::wstring& path) {
    // Only the store's own file is at risk, since that is where an ordinary save writes. A file
    // that the caller named is left where it is.
    if (path != GetSettingsFilePath()) {
        return;
    }
    const std::wstring aside = path + kUnreadableSuffix;
    std::error_code error;
    // The rename replaces a file already kept aside under this name, so only the latest unreadable
    // one remains.
    std::filesystem::rename(foundation::PathFromText(path), foundation::PathFromText(aside), error);
    Log(m_log, kLogError, L"The settings file %s cannot be read; %s", path,
        error ? L"it could not be kept aside" : L"kept as " + aside);
}

// The writer.

bool CUserSettingsWin32::WriteSettingsFile(const std::wstring& path) {
    // Held through the disk write, so the file shows one consistent state of the values; other
    // threads that use the store wait meanwhile.
    CGuard guard(m_lock);
    // Having nothing to write counts as success.
    if (!m_modified) {
        return true;
    }
    const std::wstring file = path.empty() ? GetSettingsFilePath() : path;
    plat::FileWriteFailure failure = plat::FileWriteFailure::None;
    // The byte-order mark and the JSON text go out as one block, which replaces the old file only
    // when it is complete.
    if (plat::WriteFileAtomically(foundation::PathFromText(file), std::string(kByteOrderMark) + m_values.Write(m_log),
                                  &failure)) {
        return true;
    }
    if (failure == plat::FileWriteFailure::Write) {
        Log(m_log, kLogError, L"Failed to write to file: %08X", plat::GetLastError());
    } else {
        Log(m_log, kLogError, L"Failed to open settings file %s: %08X", file, plat::GetLastError());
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
    // Emptied first, so that the caller does not go on with bytes it loaded earlier, perhaps for
    // another user.
    bytes.clear();
    return ReadWholeFile(GetBuddyListFilePath(userName), bytes);
}

bool CUserSettingsWin32::SaveBuddyListFile(const std::wstring& userName, const std::string& bytes) {
    return WriteWholeFile(GetBuddyListFilePath(userName), bytes);
}

bool CUserSettingsWin32::LoadAdHocListFile(const std::wstring& userName, std::string& bytes) {
    bytes.clear();
    // While ad hocs are restricted the file is not opened: the call returns false with `bytes`
    // empty, and a list already on disk stays there.
    return !GetAdHocsRestricted() && ReadWholeFile(GetAdHocListFilePath(userName), bytes);
}

bool CUserSettingsWin32::SaveAdHocListFile(const std::wstring& userName, const std::string& bytes) {
    return !GetAdHocsRestricted() && WriteWholeFile(GetAdHocListFilePath(userName), bytes);
}

// Autostart and machine-wide values.

bool CUserSettingsWin32::IsAutostartEnabled() {
    std::wstring command;
    // An absent value and an empty one both count as autostart being off.
    if (!GetCurrentUserRegistryString(m_runValueName.c_str(), kRunKeyPath, command) || command.empty()) {
        return false;
    }
    const std::wstring current = GetAutostartCommand();
    // If the program has moved, the old entry would start the wrong path, so it is rewritten to
    // the current command. The answer is true either way, since the user did turn autostart on. A
    // difference in letter case alone causes no rewrite.
    if (!IsEqualNoCase(command, current)) {
        SetCurrentUserRegistryString(m_runValueName.c_str(), kRunKeyPath, current);
    }
    return true;
}

// Portable mode refuses to turn autostart on but can still turn it off. Turning it off returns
// false when there is no such value to delete.
bool CUserSettingsWin32::SetAutostart(bool enable) {
    if (enable) {
        return !IsPortableMode() &&
               SetCurrentUserRegistryString(m_runValueName.c_str(), kRunKeyPath, GetAutostartCommand());
    }
    plat::HKEY key = nullptr;
    // An empty name is refused before the key is opened, because the registry takes an empty value
    // name for the key's default value.
    if (m_runValueName.empty() || plat::RegOpenKeyEx(plat::HKEY_CURRENT_USER, WideToUtf8(kRunKeyPath),
                                                     plat::KEY_SET_VALUE, &key) != plat::ERROR_SUCCESS) {
        return false;
    }
    const bool deleted = plat::RegDeleteValue(key, WideToUtf8(m_runValueName)) == plat::ERROR_SUCCESS;
    plat::RegCloseKey(key);
    return deleted;
}

bool CUserSettingsWin32::IsAutoUpdateDisabled() const {
    return foundation::IsAutoUpdateDisabledByMachine();
}

// Values that do more than read or store their member.

bool CUserSettingsWin32::StoreHotKey(std::shared_ptr<IHotKeyData>& member, std::shared_ptr<IHotKeyData> key) {
    CGuard guard(m_lock);
    // A cleared hot key arrives as null and is stored as a simple hot key made from 0, so that the
    // comparison and later readers have an object to work with.
    if (!key) {
        key = CUserSettingsValues::MakeSimpleHotKey(0);
    }
    // Compares the contents. Store would compare the shared pointers and see a change in each
    // newly made but equal key.
    if (!HotKeyDataEquals(member, key)) {
        member = std::move(key);
        m_modified = true;
    }
    return true;
}

// Fills in a codec parameter that is absent or out of range. With quality 12 present and the rule
// v <= 10, the value is replaced by the default and the store is marked modified; with quality 7
// nothing happens. The default itself is not checked.
template <class T, class IsValid>
void CUserSettingsWin32::ApplyDefault(COptionalSetting<T>& setting, T value, IsValid isValid) {
    CGuard guard(m_lock);
    if (setting.present && isValid(setting.value)) {
        return;
    }
    setting = {value, true};
    m_modified = true;
}

bool CUserSettingsWin32::SetWindowRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    Store(m_values.windowRect, CUserSettingsValues::WindowRect{left, top, right, bottom});
    return true;
}

bool CUserSettingsWin32::GetWindowRect(std::int32_t& left, std::int32_t& top, std::int32_t& right,
                                       std::int32_t& bottom) const {
    // One Get copies the whole rectangle, so the four edges belong to the same SetWindowRect call.
    const auto [l, t, r, b] = Get(m_values.windowRect);
    std::tie(left, top, right, bottom) = std::tie(l, t, r, b);
    return true;
}

std::wstring CUserSettingsWin32::GetCustomStatusMessage(std::int32_t status) const {
    CGuard guard(m_lock);
    // Uses find, because operator[] would enter an empty text for an unknown status and is not
    // usable on a const map.
    const auto entry = m_values.customStatusMessages.find(status);
    return entry == m_values.customStatusMessages.end() ? std::wstring() : entry->second;
}

void CUserSettingsWin32::SetCustomStatusMessage(std::int32_t status, const std::wstring& text) {
    StoreEntry(m_values.customStatusMessages, status, text);
}

bool CUserSettingsWin32::SetClientListeningPort(std::uint32_t port) {
    constexpr std::uint32_t kHighestPort = 65535;
    // A port out of range becomes 0: 65535 is stored as it is, 65536 as 0.
    return Store(m_values.clientListeningPort, port > kHighestPort ? 0 : port);
}

void CUserSettingsWin32::SetAutoaway(std::uint32_t minutes) {
    // 0 minutes selects the built-in default; switching the feature off is the task of
    // SetAutoawayEnabled.
    Store(m_values.autoaway, minutes == 0 ? CUserSettingsValues::kAutoawayMinutes : minutes);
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

void CUserSettingsWin32::GetNotificationPosition(std::int32_t& left, std::int32_t& top) const {
    const auto [l, t] = Get(m_values.notificationPosition);
    std::tie(left, top) = std::tie(l, t);
}

// The outputs are filled in even when the result is false. 800 by 600 with split 0 and zoom 100
// gives true, as a split of 0 is valid; a zoom of 0 gives false.
bool CUserSettingsWin32::GetConversationLayout(std::int32_t& width, std::int32_t& height, std::int32_t& split,
                                               std::int32_t& zoom) const {
    const auto [w, h, s, z] = Get(m_values.conversationLayout);
    std::tie(width, height, split, zoom) = std::tie(w, h, s, z);
    return width != 0 && height != 0 && zoom != 0;
}

void CUserSettingsWin32::SetConversationLayout(std::int32_t width, std::int32_t height, std::int32_t split,
                                               std::int32_t zoom) {
    Store(m_values.conversationLayout, CUserSettingsValues::ConversationLayout{width, height, split, zoom});
}

void CUserSettingsWin32::SetNotificationPosition(std::int32_t left, std::int32_t top) {
    Store(m_values.notificationPosition, CUserSettingsValues::ScreenPosition{left, top});
}

bool CUserSettingsWin32::GetProxyEnable() const {
    CGuard guard(m_lock);
    return m_values.proxyEnable || m_values.proxyOverrideFlag;
}

// While a downloader overrides the proxy, its own proxy stands in unless the configured one is enabled.
std::string CUserSettingsWin32::GetProxyType() const {
    CGuard guard(m_lock);
    // Only one of the four flag combinations picks the alternative: proxy off and override on.
    // With both off the configured type is still returned, so that it can be shown and edited.
    const bool configured = m_values.proxyEnable || !m_values.proxyOverrideFlag;
    return configured ? m_values.proxyType : m_values.alternativeProxyType;
}

std::string CUserSettingsWin32::GetProxyServer() const {
    CGuard guard(m_lock);
    // Must stay the same rule as in GetProxyType, or the type of one proxy would be paired with
    // the server of the other.
    const bool configured = m_values.proxyEnable || !m_values.proxyOverrideFlag;
    return configured ? m_values.proxyServer : m_values.alternativeProxyServer;
}

bool CUserSettingsWin32::SetProxyServer(const std::string& server) {
    // The cleaned text is what gets compared, so an entry that differs only in what WithoutBlanks
    // removes is no change.
    return Store(m_values.proxyServer, CUserSettingsValues::WithoutBlanks(server));
}

void CUserSettingsWin32::SetAlternativeProxyServer(const std::string& server) {
    Keep(m_values.alternativeProxyServer, CUserSettingsValues::WithoutBlanks(server));
}

// Marks the store modified without comparing, unlike Store, so the same list set twice is written
// again.
void CUserSettingsWin32::SetSuperNodes(const LocationTexts& nodes) {
    CGuard guard(m_lock);
    m_values.superNodes = nodes;
    m_modified = true;
}

std::wstring CUserSettingsWin32::GetSoundPath(int id) const {
    CGuard guard(m_lock);
    const auto entry = m_values.soundFiles.find(id);
    return entry == m_values.soundFiles.end() ? std::wstring() : entry->second;
}

// The load clears this parameter unless the policy holds it, so the encoder's value usually wins
// over the one in the file.
void CUserSettingsWin32::DefaultCodecSamplesPerSecond(std::uint32_t value) {
    ApplyDefault(m_values.codecSamplesPerSecond, value,
                 [](std::uint32_t v) { return v == 8000 || v == 16000 || v == 32000; });
}

void CUserSettingsWin32::DefaultCodecPacketsPerSecond(std::uint32_t value) {
    ApplyDefault(m_values.codecPacketsPerSecond, value, [](std::uint32_t v) { return v >= 5 && v <= 50; });
}

// Any present bitrate is accepted, 0 included, so the default applies only when the value is
// absent.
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

// Here 0 does not count as a bitrate: a present 0 is replaced by the default.
void CUserSettingsWin32::DefaultAmrBitrate(std::uint32_t value) {
    ApplyDefault(m_values.amrBitrate, value, [](std::uint32_t v) { return v != 0; });
}

void CUserSettingsWin32::DefaultAmrEnableDtx(bool value) {
    ApplyDefault(m_values.amrEnableDtx, value, [](bool) { return true; });
}

// With `alone` true only the setting itself counts. With `alone` false, server history turns the
// answer to false even when the setting is on.
bool CUserSettingsWin32::GetPresetupEnabled(bool alone) const {
    CGuard guard(m_lock);
    return m_values.presetupEnabled && (alone || !m_values.serverHistory);
}

void CUserSettingsWin32::GetRadioSettings(CRadioPortSettings& tx, CRadioPortSettings& rx) const {
    CGuard guard(m_lock);
    tx = m_values.radio.tx;
    rx = m_values.radio.rx;
}

// Both ports are replaced together when either differs, and a reader gets both from one locked
// copy, so it cannot see a new tx with an old rx.
void CUserSettingsWin32::SetRadioSettings(const CRadioPortSettings& tx, const CRadioPortSettings& rx) {
    CGuard guard(m_lock);
    if (CRadioSettings::Differs(m_values.radio.tx, tx) || CRadioSettings::Differs(m_values.radio.rx, rx)) {
        m_values.radio = {tx, rx};
        m_modified = true;
    }
}

void CUserSettingsWin32::AddToDisconnectList(const std::wstring& name) {
    CGuard guard(m_lock);
    // insert reports whether the name was new; adding a known one causes no write.
    if (m_values.disconnectList.insert(name).second) {
        m_modified = true;
    }
}

void CUserSettingsWin32::RemoveFromDisconnectList(const std::wstring& name) {
    CGuard guard(m_lock);
    if (m_values.disconnectList.erase(name) != 0) {
        m_modified = true;
    }
}

bool CUserSettingsWin32::IsInDisconnectList(const std::wstring& name) const {
    CGuard guard(m_lock);
    return m_values.disconnectList.contains(name);
}

// Makes the id on the first request. The lock covers the test and the creation, so two threads
// asking at once get the same id.
std::string CUserSettingsWin32::GetClientUniqueId() {
    CGuard guard(m_lock);
    if (m_values.clientUniqueId.empty()) {
        m_values.clientUniqueId = foundation::MakeClientUniqueId();
    }
    return m_values.clientUniqueId;
}

// Returns the value really stored, so that the caller can show it when the requested one was out
// of bounds.
std::uint32_t CUserSettingsWin32::SetContactHistoryDurationHrs(std::uint32_t hours) {
    const std::uint32_t bounded = CUserSettingsValues::BoundedContactHistoryHours(hours);
    Store(m_values.contactHistoryDurationHrs, bounded);
    return bounded;
}

void CUserSettingsWin32::EditAutoUpdate(const std::function<void(Json::Value& state)>& edit) {
    CGuard guard(m_lock);
    // The edit works on a copy: if it throws, the stored state is untouched, and comparing
    // afterwards shows whether a write is needed. It runs under the lock, so it must not wait for
    // another thread that uses the store.
    Json::Value state = m_values.autoUpdate;
    edit(state);
    if (state != m_values.autoUpdate) {
        m_values.autoUpdate = std::move(state);
        m_modified = true;
    }
}

// The edit runs under the lock, so that no other thread sees the state half changed.
void CUserSettingsWin32::EditSnState(const std::function<void(Json::Value& state)>& edit) {
    CGuard guard(m_lock);
    // Set before the edit, which works on the stored state directly: even if it throws halfway,
    // the changes already made are marked for writing.
    m_modified = true;
    edit(m_values.snState);
}

std::uint64_t CUserSettingsWin32::GetMaxVoiceMessageDurationMs() const {
    constexpr std::uint64_t kMsPerSecond = 1000;
    // The 64-bit factor makes the product 64 bits wide: 5000000 seconds give 5000000000 ms, more
    // than 32 bits can hold.
    return Get(m_values.maxVoiceMessageDuration) * kMsPerSecond;
}

bool CUserSettingsWin32::IsPromoViewed(const std::string& id) const {
    CGuard guard(m_lock);
    return m_values.viewedPromos.contains(id);
}

void CUserSettingsWin32::AddViewedPromo(const std::string& id) {
    CGuard guard(m_lock);
    if (m_values.viewedPromos.insert(id).second) {
        m_modified = true;
    }
}
