#pragma once

#include <atomic>

#include "foundation/CLock.h"
#include "foundation/CUserSettings.h"
#include "foundation/CUserSettingsValues.h"

class CLogger;

// The settings store: every value in memory under one re-entrant lock, read from and written to the settings file
// whole. The file is a JSON object in UTF-8 with a byte-order mark; it is replaced atomically and only while the
// store is modified, so that a failed save leaves the previous file whole. An administrator's policy, merged over
// the file's content, decides the policy-controlled values alone. The stored passwords are protected for the
// current user. Callable from any thread.
class CUserSettingsWin32 : public CUserSettings {
public:
    using SoundKey = CUserSettingsValues::SoundKey;
    // The notification sounds: their ids, settings keys and default files.
    static constexpr const auto& SoundKeyTable = CUserSettingsValues::SoundKeyTable;

    // Decides the settings folder for `folderName` (the network's display name; empty means the program's short
    // name) and gives every value its default; `runValueName` names the autostart value. `log` may be null.
    CUserSettingsWin32(CLogger* log, std::wstring_view folderName, std::wstring_view runValueName);
    // Writes pending changes.
    ~CUserSettingsWin32() override;
    CUserSettingsWin32(const CUserSettingsWin32&) = delete;
    CUserSettingsWin32& operator=(const CUserSettingsWin32&) = delete;

    std::wstring GetSettingsFolder() const override;
    bool Save(const std::wstring& path) override;
    void SetModified() override;
    void ClearModified() override;
    void Load(const std::wstring& path, const Json::Value& policy) override;

    TextSet GetBlockedGroups() const override;
    void SetBlockedGroups(const TextSet& groups) override;
    bool SettingsFileExists() const override;

    bool LoadBuddyListFile(const std::wstring& userName, std::string& bytes) override;
    bool SaveBuddyListFile(const std::wstring& userName, const std::string& bytes) override;
    bool LoadAdHocListFile(const std::wstring& userName, std::string& bytes) override;
    bool SaveAdHocListFile(const std::wstring& userName, const std::string& bytes) override;

    bool GetAdHocsRestricted() const override;
    void SetAdHocsRestricted(bool restricted) override;
    std::wstring GetUsername() const override;
    void SetUsername(const std::wstring& name) override;
    std::wstring GetPassword() const override;
    void SetPassword(const std::wstring& password) override;
    TextSet GetUserlist() const override;
    void SetUserlist(const TextSet& names) override;
    bool GetAutoLogin() const override;
    bool SetAutoLogin(bool on) override;
    bool IsAutostartEnabled() override;
    bool SetAutostart(bool enable) override;
    bool GetAllowMultipleInstances() const override;
    void SetAllowMultipleInstances(bool allow) override;
    std::uint32_t GetKeepAlive() const override;
    bool GetEnableHistory() const override;
    std::uint32_t GetMaxHistorySize() const override;
    std::uint32_t GetIdleTimeout() const override;

    std::shared_ptr<IHotKeyData> MakeDefaultHotKeySpeak() const override;
    std::shared_ptr<IHotKeyData> MakeDefaultHotKeyLock() const override;
    std::shared_ptr<IHotKeyData> MakeDefaultHotKeyReplay() const override;
    std::shared_ptr<IHotKeyData> MakeDefaultHotKeyChorus() const override;
    std::shared_ptr<IHotKeyData> MakeDefaultHotKeyAC() const override;
    std::shared_ptr<IHotKeyData> GetHotKeySpeak() const override;
    bool SetHotKeySpeak(std::shared_ptr<IHotKeyData> key) override;
    std::shared_ptr<IHotKeyData> GetHotKeyLock() const override;
    bool SetHotKeyLock(std::shared_ptr<IHotKeyData> key) override;
    std::shared_ptr<IHotKeyData> GetHotKeyReplay() const override;
    bool SetHotKeyReplay(std::shared_ptr<IHotKeyData> key) override;
    std::shared_ptr<IHotKeyData> GetHotKeyChorus() const override;
    bool SetHotKeyChorus(std::shared_ptr<IHotKeyData> key) override;
    std::shared_ptr<IHotKeyData> GetHotKeyAC() const override;
    bool SetHotKeyAC(std::shared_ptr<IHotKeyData> key) override;

    std::string GetProxyAuthPassword() const override;
    bool SetProxyAuthPassword(const std::string& password) override;
    std::int32_t GetAutoUpdateMode() const override;
    void SetAutoUpdateMode(std::int32_t mode) override;
    std::wstring GetSoundPath(int id) const override;
    void SetSoundPath(int id, const std::wstring& path) override;

    std::uint32_t GetCodecSamplesPerSecond() const override;
    std::uint32_t GetCodecPacketsPerSecond() const override;
    std::uint32_t GetCodecBitrate() const override;
    std::uint32_t GetCodecQuality() const override;
    std::uint32_t GetCodecComplexity() const override;
    std::uint32_t GetCodecPacketLossRate() const override;
    bool GetCodecEnableVbr() const override;
    std::uint32_t GetAmrPacketsPerSecond() const override;
    std::uint32_t GetAmrBitrate() const override;
    bool GetAmrEnableDtx() const override;
    std::uint32_t GetBufferMargin() const override;
    std::uint32_t GetBufferThreshold() const override;

    bool GetPresetupEnabled(bool alone) const override;
    void SetPresetupEnabled(bool enabled) override;
    bool GetProtectHistory() const override;
    bool HasMaxAlertRepeats() const override;
    std::uint32_t GetMaxAlertRepeats() const override;
    std::string GetClientUniqueId() override;
    bool GetDontSavePassword() const override;
    void SetDontSavePassword(bool dontSave) override;
    bool GetServerHistory() const override;
    bool GetAdHocConversations() const override;
    bool GetGeotrackingEnabled() const override;
    std::uint32_t GetGeotrackingReportInterval() const override;
    bool GetGeotracking() const override;
    bool IsInstanceName(std::wstring_view name) const override;
    std::wstring GetEmergencyButtonChannelName() const override;
    bool IsAutoUpdateDisabled() const override;

    void SetEnableHistory(bool enable);

    // Run by the controller right after the first Load with the encoder defaults: each gives its codec parameter
    // `value` and marks the store modified, unless a valid value is present (the ranges are unsigned).
    void DefaultCodecSamplesPerSecond(std::uint32_t value);  // valid: 8000, 16000, 32000
    void DefaultCodecPacketsPerSecond(std::uint32_t value);  // valid: 5 to 50
    void DefaultCodecBitrate(std::uint32_t value);           // valid: any
    void DefaultCodecQuality(std::uint32_t value);           // valid: 0 to 10
    void DefaultCodecComplexity(std::uint32_t value);        // valid: 0 to 10
    void DefaultCodecPacketLossRate(std::uint32_t value);    // valid: 0 to 100
    void DefaultCodecEnableVbr(bool value);                  // valid: any
    void DefaultAmrPacketsPerSecond(std::uint32_t value);    // valid: 5 to 50
    void DefaultAmrBitrate(std::uint32_t value);             // valid: any but 0
    void DefaultAmrEnableDtx(bool value);                    // valid: any

    // The settings folder, then the "instance" start option and "_" when it is set, then "talvik.config".
    std::wstring GetSettingsFilePath() const;
    // The cache files: the user name without the characters a file name may not hold, "'s " and "buddylist" or
    // "ahlist"; just "buddylist" or "ahlist" for an empty name.
    std::wstring GetBuddyListFilePath(const std::wstring& userName) const;
    std::wstring GetAdHocListFilePath(const std::wstring& userName) const;

    // Reads `path` (empty: the settings file); false when it is 1 MiB or larger or not a JSON object, in which case
    // nothing changes and a settings file is renamed aside (".unreadable") so that the next write cannot destroy
    // it. A missing file reads as true and changes nothing.
    bool ReadSettingsFile(const std::wstring& path, const Json::Value& policy);
    // Writes `path` (empty: the settings file) when modified, replacing it atomically; never changes the flag.
    bool WriteSettingsFile(const std::wstring& path);
    // Every value to its construction default; the sound files stay. Clears the modified flag.
    void ResetToDefaults();

private:
    template <class T>
    T Get(const T& member) const;
    // Stores `value` and marks the store modified when it differs.
    template <class T>
    bool Store(T& member, const T& value);
    bool StoreHotKey(std::shared_ptr<IHotKeyData>& member, std::shared_ptr<IHotKeyData> key);
    template <class T, class IsValid>
    void ApplyDefault(COptionalSetting<T>& setting, T value, IsValid isValid);

    bool WriteAndClearModified();
    void ConfirmRequestedReset(std::wstring_view folderName);
    void KeepUnreadableFileAside(const std::wstring& path);

    CLogger* const m_log;
    const std::wstring m_runValueName;
    std::wstring m_folder;
    mutable THREAD_MISC::CLock m_lock;
    std::atomic<bool> m_modified{false};
    CUserSettingsValues m_values;
};
