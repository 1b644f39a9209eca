#pragma once

#include <json/value.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>

class IHotKeyData;

// Every per-user option of the client, kept in memory and in the settings file "talvik.config". The controller
// creates one store (CUserSettingsWin32) at start and hands it to every layer; all operations are callable from
// any thread. The value operations stand in the order of the settings keys; each setter marks the store modified
// only when the value changes, unless its comment says otherwise.
class CUserSettings {
public:
    using TextSet = std::set<std::wstring>;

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
    virtual std::uint32_t GetKeepAlive() const = 0;
    virtual bool GetEnableHistory() const = 0;
    virtual std::uint32_t GetMaxHistorySize() const = 0;
    virtual std::uint32_t GetIdleTimeout() const = 0;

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

    // The proxy password, UTF-8; kept protected like the sign-in password. Returns whether it changed.
    virtual std::string GetProxyAuthPassword() const = 0;
    virtual bool SetProxyAuthPassword(const std::string& password) = 0;
    virtual std::int32_t GetAutoUpdateMode() const = 0;
    virtual void SetAutoUpdateMode(std::int32_t mode) = 0;
    // The sound file of a notification sound (ids of CUserSettingsWin32::SoundKeyTable); empty when it has none.
    virtual std::wstring GetSoundPath(int id) const = 0;
    virtual void SetSoundPath(int id, const std::wstring& path) = 0;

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
    virtual std::uint32_t GetBufferMargin() const = 0;
    virtual std::uint32_t GetBufferThreshold() const = 0;

    // With `alone` the flag itself; without it, the flag only while server history is off.
    virtual bool GetPresetupEnabled(bool alone) const = 0;
    virtual void SetPresetupEnabled(bool enabled) = 0;
    virtual bool GetProtectHistory() const = 0;
    virtual bool HasMaxAlertRepeats() const = 0;
    virtual std::uint32_t GetMaxAlertRepeats() const = 0;
    // The client's unique id, made on first need; it is never written to the file.
    virtual std::string GetClientUniqueId() = 0;
    virtual bool GetDontSavePassword() const = 0;
    virtual void SetDontSavePassword(bool dontSave) = 0;
    virtual bool GetServerHistory() const = 0;
    virtual bool GetAdHocConversations() const = 0;
    virtual bool GetGeotrackingEnabled() const = 0;
    virtual std::uint32_t GetGeotrackingReportInterval() const = 0;
    virtual bool GetGeotracking() const = 0;
    // Whether `name` is the "instance" start option; an empty name matches when no instance was named.
    virtual bool IsInstanceName(std::wstring_view name) const = 0;
    virtual std::wstring GetEmergencyButtonChannelName() const = 0;
    // Whether an installer turned automatic updates off for this installation.
    virtual bool IsAutoUpdateDisabled() const = 0;
};
