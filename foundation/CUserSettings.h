#pragma once

#include <json/value.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/CRadioPortSettings.h"

class IHotKeyData;

// Every per-user option of the client, kept in memory and in the settings file "talvik.config". The controller
// creates one store (CUserSettingsWin32) at start and hands it to every layer; all operations are callable from
// any thread. The value operations stand in the order of the settings keys; each setter marks the store modified
// only when the value changes, unless its comment says otherwise.
class CUserSettings {
public:
    using TextSet = std::set<std::wstring>;
    // Plain location texts, "a.b.c.d:port".
    using LocationTexts = std::vector<std::string>;

    virtual ~CUserSettings() = default;

    // The settings folder, ending with "/"; other layers keep their own files there too.
    virtual std::wstring GetSettingsFolder() const = 0;
    // With an empty path: writes the settings file when modified and then clears the modified flag; with a path:
    // writes that file when modified and leaves the flag. True when nothing had to be written or the file was
    // written; on failure the previous file stays whole and the flag stays set.
    virtual bool Save(const std::wstring& path) = 0;
    virtual void SetModified() = 0;
    virtual void ClearModified() = 0;
    // Writes pending changes, then reads `path` (empty: the settings file) with the administrator's `policy`
    // (a JSON object, or null for none) merged over it.
    virtual void Load(const std::wstring& path, const Json::Value& policy) = 0;
    // Called when the radio-gateway device was found on serial port `port`: unless the settings already fit the
    // device, gives the radio records, voice activation and sound devices the gateway's defaults. True when it did.
    virtual bool SetOrvanGatewayDefaults(const std::wstring& port) = 0;

    virtual TextSet GetBlockedGroups() const = 0;
    virtual void SetBlockedGroups(const TextSet& groups) = 0;
    // True when the settings file exists and is not a folder.
    virtual bool SettingsFileExists() const = 0;

    // The per-user cache files of the last contact list and ad-hoc conversation list, opaque bytes. The ad-hoc
    // cache is neither read nor written while ad-hoc conversations are restricted.
    virtual bool LoadBuddyListFile(const std::wstring& userName, std::string& bytes) = 0;
    virtual bool SaveBuddyListFile(const std::wstring& userName, const std::string& bytes) = 0;
    virtual bool LoadAdHocListFile(const std::wstring& userName, std::string& bytes) = 0;
    virtual bool SaveAdHocListFile(const std::wstring& userName, const std::string& bytes) = 0;

    virtual bool GetAdHocsRestricted() const = 0;
    virtual void SetAdHocsRestricted(bool restricted) = 0;
    virtual std::wstring GetUsername() const = 0;
    virtual void SetUsername(const std::wstring& name) = 0;
    // The sign-in password; the file keeps it protected for the current user, never in the clear.
    virtual std::wstring GetPassword() const = 0;
    virtual void SetPassword(const std::wstring& password) = 0;
    virtual TextSet GetUserlist() const = 0;
    virtual void SetUserlist(const TextSet& names) = 0;
    virtual bool GetAutoLogin() const = 0;
    // Returns true.
    virtual bool SetAutoLogin(bool on) = 0;
    // Whether the program starts with the session; a value left by an older program path is rewritten for this one.
    virtual bool IsAutostartEnabled() = 0;
    // Writes or deletes the autostart value; never written in portable mode. True when that succeeded.
    virtual bool SetAutostart(bool enable) = 0;
    virtual bool GetAllowMultipleInstances() const = 0;
    virtual void SetAllowMultipleInstances(bool allow) = 0;
    // The main window's rectangle; both return true.
    virtual bool SetWindowRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) = 0;
    virtual bool GetWindowRect(std::int32_t& left, std::int32_t& top, std::int32_t& right,
                               std::int32_t& bottom) const = 0;
    // The presence code the user last chose (0 offline, 1 standby, 2 online, 3 busy, 4 away, 5 headphones).
    virtual std::int32_t GetLastStatus() const = 0;
    // Returns true.
    virtual bool SetLastStatus(std::int32_t status) = 0;
    // The user's own text for a presence code; empty when there is none.
    virtual std::wstring GetCustomStatusMessage(std::int32_t status) const = 0;
    virtual void SetCustomStatusMessage(std::int32_t status, const std::wstring& text) = 0;
    // Keep-alive intervals in ms.
    virtual std::uint32_t GetKeepAlive() const = 0;
    virtual std::uint32_t GetKeepAlive2() const = 0;
    virtual std::uint32_t GetUdpKeepAlive() const = 0;
    virtual std::uint32_t GetUdpKeepAlive2() const = 0;
    virtual std::uint32_t GetClientListeningPort() const = 0;
    // A port above 65535 is stored as 0 (any port). Returns whether the value changed.
    virtual bool SetClientListeningPort(std::uint32_t port) = 0;
    virtual bool GetDisableTls() const = 0;
    virtual void SetDisableTls(bool disable) = 0;
    virtual bool GetUseOnlyTcp() const = 0;
    // True when the value changed.
    virtual bool SetUseOnlyTcp(bool onlyTcp) = 0;
    virtual bool GetDisableUPnP() const = 0;
    // True when the value changed.
    virtual bool SetDisableUPnP(bool disable) = 0;
    virtual bool GetEnableHistory() const = 0;
    virtual std::uint32_t GetMaxHistorySize() const = 0;
    // Always true: the log file is always written. The setter stores the flag without marking the store modified.
    virtual bool GetWriteLog() const = 0;
    virtual void SetWriteLog(bool write) = 0;
    virtual bool GetDebugStatus() const = 0;
    // Sound device identifiers; empty for the system's default device.
    virtual std::wstring GetPlaybackDevice() const = 0;
    virtual void SetPlaybackDevice(const std::wstring& device) = 0;
    // Always false: the microphone gain is never adjusted automatically. The setter stores false whatever it gets.
    virtual bool GetAutoMicrophoneGain() const = 0;
    virtual void SetAutoMicrophoneGain(bool automatic) = 0;
    virtual bool GetDenoise() const = 0;
    virtual void SetDenoise(bool denoise) = 0;
    virtual bool GetForceCDFmt() const = 0;
    virtual void SetForceCDFmt(bool force) = 0;
    virtual std::wstring GetRecordingDevice() const = 0;
    virtual void SetRecordingDevice(const std::wstring& device) = 0;
    // A third device identifier, kept in memory only.
    virtual std::wstring GetExtraDevice() const = 0;
    virtual void SetExtraDevice(const std::wstring& device) = 0;
    virtual bool GetNotifyIncoming() const = 0;
    virtual void SetNotifyIncoming(bool notify) = 0;
    virtual bool GetNotifyOutgoing() const = 0;
    virtual void SetNotifyOutgoing(bool notify) = 0;
    virtual bool GetVibrateWhenBusy() const = 0;
    virtual void SetVibrateWhenBusy(bool vibrate) = 0;
    virtual bool GetVibrateOnCTS() const = 0;
    virtual void SetVibrateOnCTS(bool vibrate) = 0;
    virtual bool GetBringToForegroundWhenTransmitting() const = 0;
    virtual void SetBringToForegroundWhenTransmitting(bool bring) = 0;
    virtual bool GetBringToForegroundWhenReceiving() const = 0;
    virtual void SetBringToForegroundWhenReceiving(bool bring) = 0;
    virtual std::uint32_t GetIdleTimeout() const = 0;
    virtual std::uint32_t GetSoloTimeout() const = 0;
    virtual bool GetAutoawayEnabled() const = 0;
    virtual void SetAutoawayEnabled(bool enabled) = 0;
    // Minutes of idleness before the away status; 0 is stored as 10.
    virtual std::uint32_t GetAutoaway() const = 0;
    virtual void SetAutoaway(std::uint32_t minutes) = 0;

    // Each returns a new description: Scroll Lock, Ctrl+Scroll Lock, Shift+Scroll Lock, Ctrl+Shift+Space, Alt+End.
    virtual std::shared_ptr<IHotKeyData> MakeDefaultHotKeySpeak() const = 0;
    virtual std::shared_ptr<IHotKeyData> MakeDefaultHotKeyLock() const = 0;
    virtual std::shared_ptr<IHotKeyData> MakeDefaultHotKeyReplay() const = 0;
    virtual std::shared_ptr<IHotKeyData> MakeDefaultHotKeyChorus() const = 0;
    virtual std::shared_ptr<IHotKeyData> MakeDefaultHotKeyAC() const = 0;
    // The setters store a binding that writes another JSON text than the stored one; all return true.
    virtual std::shared_ptr<IHotKeyData> GetHotKeySpeak() const = 0;
    virtual bool SetHotKeySpeak(std::shared_ptr<IHotKeyData> key) = 0;
    virtual std::shared_ptr<IHotKeyData> GetHotKeyLock() const = 0;
    virtual bool SetHotKeyLock(std::shared_ptr<IHotKeyData> key) = 0;
    virtual std::shared_ptr<IHotKeyData> GetHotKeyReplay() const = 0;
    virtual bool SetHotKeyReplay(std::shared_ptr<IHotKeyData> key) = 0;
    virtual std::shared_ptr<IHotKeyData> GetHotKeyChorus() const = 0;
    virtual bool SetHotKeyChorus(std::shared_ptr<IHotKeyData> key) = 0;
    virtual std::shared_ptr<IHotKeyData> GetHotKeyAC() const = 0;
    virtual bool SetHotKeyAC(std::shared_ptr<IHotKeyData> key) = 0;

    // Where notifications pop up; 32767 for both until the user moves one.
    virtual void GetNotificationPosition(std::int32_t& left, std::int32_t& top) const = 0;
    // The conversation window's size, splitter and zoom; true when width, height and zoom are all known (not 0).
    virtual bool GetConversationLayout(std::int32_t& width, std::int32_t& height, std::int32_t& split,
                                       std::int32_t& zoom) const = 0;
    virtual void SetConversationLayout(std::int32_t width, std::int32_t height, std::int32_t split,
                                       std::int32_t zoom) = 0;
    virtual void SetNotificationPosition(std::int32_t left, std::int32_t top) = 0;
    // The language code of the user interface; empty for the system's language.
    virtual std::wstring GetLanguage() const = 0;
    virtual void SetLanguage(const std::wstring& language) = 0;

    // The proxy. While the override flag is set (a downloader's own proxy), the alternative type and server stand
    // in for the configured ones unless the configured proxy is enabled. The setters return whether the value
    // changed.
    virtual bool GetProxyEnable() const = 0;
    virtual bool SetProxyEnable(bool enable) = 0;
    virtual std::string GetProxyType() const = 0;
    virtual bool SetProxyType(const std::string& type) = 0;
    // host:port; spaces and tabs are removed before storing.
    virtual std::string GetProxyServer() const = 0;
    virtual bool SetProxyServer(const std::string& server) = 0;
    virtual bool GetProxyEnableAuth() const = 0;
    virtual bool SetProxyEnableAuth(bool enable) = 0;
    virtual std::string GetProxyAuthUsername() const = 0;
    virtual bool SetProxyAuthUsername(const std::string& name) = 0;
    // The proxy password, UTF-8; kept protected like the sign-in password.
    virtual std::string GetProxyAuthPassword() const = 0;
    virtual bool SetProxyAuthPassword(const std::string& password) = 0;
    // The override flag and the alternative proxy are kept in memory only and never mark the store modified.
    virtual bool GetProxyOverrideFlag() const = 0;
    virtual void SetProxyOverrideFlag(bool on) = 0;
    virtual void SetAlternativeProxyType(const std::string& type) = 0;
    virtual void SetAlternativeProxyServer(const std::string& server) = 0;
    virtual void ClearProxyOverrideFlag() = 0;

    virtual std::int32_t GetAutoUpdateMode() const = 0;
    virtual void SetAutoUpdateMode(std::int32_t mode) = 0;
    // The update state the updater keeps in the settings; a copy.
    virtual Json::Value GetAutoUpdate() const = 0;
    // An edit of the update state made under the store's lock, so that the updater's worker and the user-interface
    // thread never see it half changed; marks the store modified when the edit changed it.
    virtual void EditAutoUpdate(const std::function<void(Json::Value& state)>& edit) = 0;
    // The supernodes last used, as plain location texts in order; the network layer parses them.
    virtual LocationTexts GetSuperNodes() const = 0;
    // Replaces the list and always marks the store modified.
    virtual void SetSuperNodes(const LocationTexts& nodes) = 0;
    // The sound file of a notification sound (ids of CUserSettingsWin32::SoundKeyTable); empty when it has none.
    virtual std::wstring GetSoundPath(int id) const = 0;
    virtual void SetSoundPath(int id, const std::wstring& path) = 0;
    virtual bool GetContactsStyleCompact() const = 0;
    virtual void SetContactsStyleCompact(bool compact) = 0;

    // Codec parameters; each counts whether or not the file holds it.
    virtual std::uint32_t GetCodecSamplesPerSecond() const = 0;
    virtual std::uint32_t GetCodecPacketsPerSecond() const = 0;
    virtual std::uint32_t GetCodecBitrate() const = 0;
    virtual std::uint32_t GetCodecQuality() const = 0;
    virtual std::uint32_t GetCodecComplexity() const = 0;
    virtual std::uint32_t GetCodecPacketLossRate() const = 0;
    virtual bool GetCodecEnableVbr() const = 0;
    virtual std::uint32_t GetAmrPacketsPerSecond() const = 0;
    virtual std::uint32_t GetAmrBitrate() const = 0;
    virtual bool GetAmrEnableDtx() const = 0;
    virtual bool GetEnableFEC() const = 0;
    virtual std::uint32_t GetBufferMargin() const = 0;
    virtual std::uint32_t GetBufferThreshold() const = 0;

    virtual bool GetVoxEnabled() const = 0;
    virtual void SetVoxEnabled(bool enabled) = 0;
    // With `alone` the flag itself; without it, the flag only while server history is off.
    virtual bool GetPresetupEnabled(bool alone) const = 0;
    virtual void SetPresetupEnabled(bool enabled) = 0;
    // Voice activation: levels in dB, times in ms. The setters store without bounds; reading bounds them.
    virtual void SetVoxActivationThreshold(std::int32_t level) = 0;
    virtual void SetVoxDeactivationThreshold(std::int32_t level) = 0;
    virtual void SetVoxTriggerTime(std::uint32_t ms) = 0;
    virtual void SetVoxRelaxationTime(std::uint32_t ms) = 0;
    virtual std::int32_t GetVoxActivationThreshold() const = 0;
    virtual std::int32_t GetVoxDeactivationThreshold() const = 0;
    virtual std::uint32_t GetVoxTriggerTime() const = 0;
    virtual std::uint32_t GetVoxRelaxationTime() const = 0;
    virtual std::int32_t GetRecordAmplifierGain() const = 0;
    virtual void SetRecordAmplifierGain(std::int32_t gain) = 0;
    virtual std::int32_t GetPlaybackAmplifierGain() const = 0;
    virtual void SetPlaybackAmplifierGain(std::int32_t gain) = 0;
    // The radio interface, transmit and receive; the setter compares device names ignoring case.
    virtual void GetRadioSettings(CRadioPortSettings& tx, CRadioPortSettings& rx) const = 0;
    virtual void SetRadioSettings(const CRadioPortSettings& tx, const CRadioPortSettings& rx) = 0;
    // Names the user disconnected from.
    virtual void AddToDisconnectList(const std::wstring& name) = 0;
    virtual void RemoveFromDisconnectList(const std::wstring& name) = 0;
    virtual bool IsInDisconnectList(const std::wstring& name) const = 0;
    virtual void ClearDisconnectList() = 0;
    virtual bool GetLSDeflate() const = 0;
    virtual bool GetProtectHistory() const = 0;
    virtual bool HasMaxAlertRepeats() const = 0;
    virtual std::uint32_t GetMaxAlertRepeats() const = 0;
    // Always true; the setter does nothing.
    virtual bool GetNoTrendings() const = 0;
    virtual void SetNoTrendings(bool none) = 0;
    // 0 or 1.
    virtual std::int32_t GetTrendListView() const = 0;
    virtual void SetTrendListView(std::int32_t view) = 0;
    // The client's unique id, made on first need; it is never written to the file.
    virtual std::string GetClientUniqueId() = 0;
    virtual bool GetImagesRestricted() const = 0;
    virtual void SetImagesRestricted(bool restricted) = 0;
    virtual bool GetOpenConversations() const = 0;
    virtual void SetOpenConversations(bool open) = 0;
    virtual bool GetForceHQVR() const = 0;
    virtual void SetForceHQVR(bool force) = 0;
    virtual bool GetSaveVoxState() const = 0;
    virtual void SetSaveVoxState(bool save) = 0;
    // The contact that voice activation talks to, UTF-8.
    virtual void SetVoxContact(const std::string& contact) = 0;
    virtual std::string GetVoxContact() const = 0;
    virtual bool GetDontSavePassword() const = 0;
    // The kinds of desktop notification that are shown, as bits of their kind: 2 and 4, never 1.
    int GetConstant6() const { return 6; }
    virtual void SetDontSavePassword(bool dontSave) = 0;
    virtual bool GetServerHistory() const = 0;
    virtual std::uint32_t GetLastViewProfileWidth() const = 0;
    virtual void SetLastViewProfileWidth(std::uint32_t width) = 0;
    virtual std::uint32_t GetLastEditProfileWidth() const = 0;
    virtual void SetLastEditProfileWidth(std::uint32_t width) = 0;
    // The radio-gateway mode.
    virtual void SetGatewayModeEnabled(bool enabled) = 0;
    virtual bool GetGatewayModeEnabled() const = 0;
    virtual bool GetEnablePolyphony() const = 0;
    virtual void SetEnablePolyphony(bool enable) = 0;
    virtual void SetFavKeysMode(std::uint32_t mode) = 0;
    virtual std::uint32_t GetFavKeysMode() const = 0;
    virtual bool GetSearchBar() const = 0;
    virtual void SetSearchBar(bool show) = 0;
    virtual bool GetAdHocConversations() const = 0;
    virtual bool GetGeotrackingEnabled() const = 0;
    virtual std::uint32_t GetGeotrackingReportInterval() const = 0;
    virtual bool GetGeotracking() const = 0;
    virtual std::int32_t GetUnansweredCallsMode() const = 0;
    virtual void SetUnansweredCallsMode(std::int32_t mode) = 0;
    // Reading keeps it within 5 to 600; the setter stores without bounds.
    virtual std::uint32_t GetUnansweredBalancedMaxInterval() const = 0;
    virtual void SetUnansweredBalancedMaxInterval(std::uint32_t interval) = 0;
    // Hours of contact history kept, 1 to 100; the setter bounds the value the same way and returns what it stored.
    virtual std::uint32_t GetContactHistoryDurationHrs() const = 0;
    virtual std::uint32_t SetContactHistoryDurationHrs(std::uint32_t hours) = 0;
    virtual bool GetContactHistoryExclusiveDbAccess() const = 0;
    virtual void SetContactHistoryExclusiveDbAccess(bool exclusive) = 0;
    // The supernode settings and state that the session layer keeps here: a copy to read, and an edit made under
    // the store's lock, which marks the store modified.
    virtual Json::Value GetSnSettings() const = 0;
    virtual void EditSnState(const std::function<void(Json::Value& state)>& edit) = 0;
    // Whether `name` is the "instance" start option; an empty name matches when no instance was named.
    virtual bool IsInstanceName(std::wstring_view name) const = 0;
    // The administrator's password rules.
    virtual bool GetForceComplexPasswords() const = 0;
    virtual std::uint32_t GetPasswordsMinLength() const = 0;
    virtual bool GetPasswordsNonAlphaNumeric() const = 0;
    virtual bool GetPasswordsNumber() const = 0;
    virtual bool GetPasswordsUpperAndLowerCaseLetters() const = 0;
    virtual bool GetAllowTextMessage() const = 0;
    virtual void SetAllowTextMessage(bool allow) = 0;
    virtual bool IsLowDelayAllowed() const = 0;
    virtual std::wstring GetEmergencyButtonChannelName() const = 0;
    // Whether an installer turned automatic updates off for this installation.
    virtual bool IsAutoUpdateDisabled() const = 0;
    virtual std::uint64_t GetMaxVoiceMessageDurationMs() const = 0;
    // The notification kinds the main window shows: always 6.
    virtual std::uint32_t GetNotificationKindMask() const = 0;
    virtual bool GetServerKickDisabled() const = 0;
    // Promotions the user has seen, by id.
    virtual bool IsPromoViewed(const std::string& id) const = 0;
    virtual void AddViewedPromo(const std::string& id) = 0;
};
