/*
 * Declares the settings store and holds its short accessors. A getter copies one value out of
 * m_values under m_lock. A setter passes through a helper that decides what the change means for
 * the file: Store and StoreEntry raise m_modified when the value differs, while Keep leaves the
 * flag alone. Values that must be cleaned, bounded or combined with another one are handled in the
 * source file. A write looks only at the flag, so a value changed without raising it reaches the
 * disk at best along with some other change. The expected order of use is wiring, first Load, then
 * the encoder defaults.
 */
#pragma once

#include <atomic>
#include <map>

#include "foundation/CLock.h"
#include "foundation/CUserSettings.h"
#include "foundation/CUserSettingsValues.h"
#include "foundation/IGatewaySoundDevices.h"

// A forward declaration is enough here, since the store holds only a pointer to the logger.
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
    // A second store over the same file would carry its own flag and values, and the two would
    // overwrite each other's changes.
    CUserSettingsWin32(const CUserSettingsWin32&) = delete;
    CUserSettingsWin32& operator=(const CUserSettingsWin32&) = delete;

    // The layers above the store that it needs, wired by the controller before the first Load: the parser of
    // supernode location texts (without one the texts are kept as they stand) and the sound devices that the
    // radio-gateway defaults look at (without them there are no devices).
    void SetLocationTextParser(LocationTextParser parser);
    // Ownership is shared: SetOrvanGatewayDefaults works on its own copy of the pointer, so
    // replacing the devices during such a call does no harm to it.
    void SetGatewaySoundDevices(std::shared_ptr<IGatewaySoundDevices> devices);

    // Ends with a separator, as the file paths are built by appending a name directly to it.
    std::wstring GetSettingsFolder() const override;
    // An empty path means the settings file and clears the flag on success; another path gets a
    // copy and leaves the flag set.
    bool Save(const std::wstring& path) override;
    // Makes the next save write the file even when no setter has found a difference.
    void SetModified() override;
    // Changes made so far stay in memory but are not written, unless a later change raises the
    // flag again.
    void ClearModified() override;
    // A policy that is not a JSON object, such as a null value, means that no policy applies. The
    // call gives no result; an unreadable settings file shows in the log, and the values in memory
    // then stay.
    void Load(const std::wstring& path, const Json::Value& policy) override;
    // Returns true only when the defaults were applied. An empty port, or settings that need no
    // defaults, gives false. The changed values are marked modified but not written by this call.
    bool SetOrvanGatewayDefaults(const std::wstring& port) override;

    // The caller gets a copy, here as in the other getters that return a set, map or JSON value.
    // Changing it does not change the store; the matching setter or edit call does that.
    TextSet GetBlockedGroups() const override { return Get(m_values.blockedGroups); }
    void SetBlockedGroups(const TextSet& groups) override { Store(m_values.blockedGroups, groups); }
    bool SettingsFileExists() const override;

    // The four cache calls move raw bytes to and from files of their own. They pass by m_values
    // and the modified flag, so a save of the settings does not write them.
    bool LoadBuddyListFile(const std::wstring& userName, std::string& bytes) override;
    bool SaveBuddyListFile(const std::wstring& userName, const std::string& bytes) override;
    // Unlike the buddy list, the ad hoc list is neither read nor written while GetAdHocsRestricted
    // is true; both calls then return false.
    bool LoadAdHocListFile(const std::wstring& userName, std::string& bytes) override;
    bool SaveAdHocListFile(const std::wstring& userName, const std::string& bytes) override;

    // The values, one line each where they only read or store their member.
    bool GetAdHocsRestricted() const override { return Get(m_values.adHocsRestricted); }
    // Switching the restriction on does not delete a list file that exists. It can be loaded again
    // once the restriction is lifted.
    void SetAdHocsRestricted(bool restricted) override { Store(m_values.adHocsRestricted, restricted); }
    std::wstring GetUsername() const override { return Get(m_values.username); }
    void SetUsername(const std::wstring& name) override { Store(m_values.username, name); }
    std::wstring GetPassword() const override { return Get(m_values.password); }
    void SetPassword(const std::wstring& password) override { Store(m_values.password, password); }
    TextSet GetUserlist() const override { return Get(m_values.userlist); }
    void SetUserlist(const TextSet& names) override { Store(m_values.userlist, names); }
    bool GetAutoLogin() const override { return Get(m_values.autoLogin); }
    // The result is true even if the value was already set, so it does not tell whether anything
    // changed. SetUseOnlyTcp and the proxy setters do tell.
    bool SetAutoLogin(bool on) override {
        Store(m_values.autoLogin, on);
        return true;
    }
    // Not const, because it may rewrite the registry entry when the stored command is out of date.
    bool IsAutostartEnabled() override;
    // Works on the registry at once; neither the modified flag nor a save plays a part.
    bool SetAutostart(bool enable) override;
    bool GetAllowMultipleInstances() const override { return Get(m_values.allowMultipleInstances); }
    void SetAllowMultipleInstances(bool allow) override { Store(m_values.allowMultipleInstances, allow); }
    bool SetWindowRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) override;
    // The result is true in each case, even when no rectangle was ever set; the outputs then hold
    // the default.
    bool GetWindowRect(std::int32_t& left, std::int32_t& top, std::int32_t& right, std::int32_t& bottom) const override;
    std::int32_t GetLastStatus() const override { return Get(m_values.lastStatus); }
    bool SetLastStatus(std::int32_t status) override {
        Store(m_values.lastStatus, status);
        return true;
    }
    // Gives an empty text for a status without an entry, so an entry with empty text looks the
    // same to the caller.
    std::wstring GetCustomStatusMessage(std::int32_t status) const override;
    void SetCustomStatusMessage(std::int32_t status, const std::wstring& text) override;
    // The four keep-alive values have no setter in this class. The key KeepAlive belongs to the
    // policy alone while one applies.
    std::uint32_t GetKeepAlive() const override { return Get(m_values.keepAlive); }
    std::uint32_t GetKeepAlive2() const override { return Get(m_values.keepAlive2); }
    std::uint32_t GetUdpKeepAlive() const override { return Get(m_values.udpKeepAlive); }
    std::uint32_t GetUdpKeepAlive2() const override { return Get(m_values.udpKeepAlive2); }
    std::uint32_t GetClientListeningPort() const override { return Get(m_values.clientListeningPort); }
    // Returns whether the stored port changed. A port above 65535 is taken as 0, so passing 70000
    // when 0 is stored returns false.
    bool SetClientListeningPort(std::uint32_t port) override;
    bool GetDisableTls() const override { return Get(m_values.disableTls); }
    void SetDisableTls(bool disable) override { Store(m_values.disableTls, disable); }
    bool GetUseOnlyTcp() const override { return Get(m_values.useOnlyTcp); }
    // Returns true only when the value differs from the stored one, which lets a caller skip a
    // reconnect for a setting that stayed the same.
    bool SetUseOnlyTcp(bool onlyTcp) override { return Store(m_values.useOnlyTcp, onlyTcp); }
    bool GetDisableUPnP() const override { return Get(m_values.disableUpnp); }
    bool SetDisableUPnP(bool disable) override { return Store(m_values.disableUpnp, disable); }
    bool GetEnableHistory() const override { return Get(m_values.enableHistory); }
    std::uint32_t GetMaxHistorySize() const override { return Get(m_values.maxHistorySize); }
    // Answers true whatever SetWriteLog has kept, so a caller cannot turn the log off through this
    // pair.
    bool GetWriteLog() const override { return true; }
    void SetWriteLog(bool write) override { Keep(m_values.writeLog, write); }
    bool GetDebugStatus() const override { return Get(m_values.debugStatus); }
    std::wstring GetPlaybackDevice() const override { return Get(m_values.playbackDevice); }
    void SetPlaybackDevice(const std::wstring& device) override { Store(m_values.playbackDevice, device); }
    // Fixed to false. The setter ignores its argument and stores false, so it marks the store
    // modified only if true was stored before; after that the file holds false as well.
    bool GetAutoMicrophoneGain() const override { return false; }
    void SetAutoMicrophoneGain(bool) override { Store(m_values.autoMicrophoneGain, false); }
    bool GetDenoise() const override { return Get(m_values.denoise); }
    void SetDenoise(bool denoise) override { Store(m_values.denoise, denoise); }
    bool GetForceCDFmt() const override { return Get(m_values.forceCdFmt); }
    void SetForceCDFmt(bool force) override { Store(m_values.forceCdFmt, force); }
    std::wstring GetRecordingDevice() const override { return Get(m_values.recordingDevice); }
    void SetRecordingDevice(const std::wstring& device) override { Store(m_values.recordingDevice, device); }
    std::wstring GetExtraDevice() const override { return Get(m_values.extraDevice); }
    void SetExtraDevice(const std::wstring& device) override { Store(m_values.extraDevice, device); }
    bool GetNotifyIncoming() const override { return Get(m_values.notifyIncoming); }
    void SetNotifyIncoming(bool notify) override { Store(m_values.notifyIncoming, notify); }
    bool GetNotifyOutgoing() const override { return Get(m_values.notifyOutgoing); }
    void SetNotifyOutgoing(bool notify) override { Store(m_values.notifyOutgoing, notify); }
    bool GetVibrateWhenBusy() const override { return Get(m_values.vibrateWhenBusy); }
    void SetVibrateWhenBusy(bool vibrate) override { Store(m_values.vibrateWhenBusy, vibrate); }
    bool GetVibrateOnCTS() const override { return Get(m_values.vibrateOnCts); }
    void SetVibrateOnCTS(bool vibrate) override { Store(m_values.vibrateOnCts, vibrate); }
    bool GetBringToForegroundWhenTransmitting() const override {
        return Get(m_values.bringToForegroundWhenTransmitting);
    }
    void SetBringToForegroundWhenTransmitting(bool bring) override {
        Store(m_values.bringToForegroundWhenTransmitting, bring);
    }
    bool GetBringToForegroundWhenReceiving() const override { return Get(m_values.bringToForegroundWhenReceiving); }
    void SetBringToForegroundWhenReceiving(bool bring) override {
        Store(m_values.bringToForegroundWhenReceiving, bring);
    }
    std::uint32_t GetIdleTimeout() const override { return Get(m_values.idleTimeout); }
    std::uint32_t GetSoloTimeout() const override { return Get(m_values.soloTimeout); }
    bool GetAutoawayEnabled() const override { return Get(m_values.autoawayEnabled); }
    void SetAutoawayEnabled(bool enabled) override { Store(m_values.autoawayEnabled, enabled); }
    // In minutes. The value stays stored while the feature is off, so switching GetAutoawayEnabled
    // back on brings the old delay back.
    std::uint32_t GetAutoaway() const override { return Get(m_values.autoaway); }
    void SetAutoaway(std::uint32_t minutes) override;

    // The five defaults are made for the caller and leave the stored hot keys alone; one takes
    // effect only when passed to the matching setter.
    std::shared_ptr<IHotKeyData> MakeDefaultHotKeySpeak() const override;
    std::shared_ptr<IHotKeyData> MakeDefaultHotKeyLock() const override;
    std::shared_ptr<IHotKeyData> MakeDefaultHotKeyReplay() const override;
    std::shared_ptr<IHotKeyData> MakeDefaultHotKeyChorus() const override;
    std::shared_ptr<IHotKeyData> MakeDefaultHotKeyAC() const override;
    // The copy made under the lock is of the shared pointer, so the caller holds the stored object
    // itself. Changing that object in place would escape both the lock and the modified flag; a
    // new key belongs in the setter.
    std::shared_ptr<IHotKeyData> GetHotKeySpeak() const override { return Get(m_values.hotKeySpeak); }
    // The result is true whether or not the key changed, and null clears the key. The other hot
    // key setters behave alike, since they share StoreHotKey.
    bool SetHotKeySpeak(std::shared_ptr<IHotKeyData> key) override { return StoreHotKey(m_values.hotKeySpeak, key); }
    std::shared_ptr<IHotKeyData> GetHotKeyLock() const override { return Get(m_values.hotKeyLock); }
    bool SetHotKeyLock(std::shared_ptr<IHotKeyData> key) override { return StoreHotKey(m_values.hotKeyLock, key); }
    std::shared_ptr<IHotKeyData> GetHotKeyReplay() const override { return Get(m_values.hotKeyReplay); }
    bool SetHotKeyReplay(std::shared_ptr<IHotKeyData> key) override { return StoreHotKey(m_values.hotKeyReplay, key); }
    std::shared_ptr<IHotKeyData> GetHotKeyChorus() const override { return Get(m_values.hotKeyChorus); }
    bool SetHotKeyChorus(std::shared_ptr<IHotKeyData> key) override { return StoreHotKey(m_values.hotKeyChorus, key); }
    std::shared_ptr<IHotKeyData> GetHotKeyAC() const override { return Get(m_values.hotKeyAC); }
    bool SetHotKeyAC(std::shared_ptr<IHotKeyData> key) override { return StoreHotKey(m_values.hotKeyAC, key); }

    void GetNotificationPosition(std::int32_t& left, std::int32_t& top) const override;
    // False when the width, height or zoom is 0, which tells the caller to lay the window out
    // itself. The outputs are written in both cases.
    bool GetConversationLayout(std::int32_t& width, std::int32_t& height, std::int32_t& split,
                               std::int32_t& zoom) const override;
    void SetConversationLayout(std::int32_t width, std::int32_t height, std::int32_t split, std::int32_t zoom) override;
    void SetNotificationPosition(std::int32_t left, std::int32_t top) override;
    std::wstring GetLanguage() const override { return Get(m_values.language); }
    void SetLanguage(const std::wstring& language) override { Store(m_values.language, language); }

    // Also true while the override flag is on, so it can answer true right after
    // SetProxyEnable(false).
    bool GetProxyEnable() const override;
    bool SetProxyEnable(bool enable) override { return Store(m_values.proxyEnable, enable); }
    std::string GetProxyType() const override;
    bool SetProxyType(const std::string& type) override { return Store(m_values.proxyType, type); }
    std::string GetProxyServer() const override;
    // Stores the text after WithoutBlanks and returns whether that cleaned text differs from the
    // stored one.
    bool SetProxyServer(const std::string& server) override;
    bool GetProxyEnableAuth() const override { return Get(m_values.proxyEnableAuth); }
    bool SetProxyEnableAuth(bool enable) override { return Store(m_values.proxyEnableAuth, enable); }
    std::string GetProxyAuthUsername() const override { return Get(m_values.proxyAuthUsername); }
    bool SetProxyAuthUsername(const std::string& name) override { return Store(m_values.proxyAuthUsername, name); }
    std::string GetProxyAuthPassword() const override { return Get(m_values.proxyAuthPassword); }
    bool SetProxyAuthPassword(const std::string& password) override {
        return Store(m_values.proxyAuthPassword, password);
    }
    bool GetProxyOverrideFlag() const override { return Get(m_values.proxyOverrideFlag); }
    // This flag is what switches the getters over, so the alternative type and server belong in
    // place before it is set. The three are kept without marking the store modified, so an
    // override alone does not cause a write.
    void SetProxyOverrideFlag(bool on) override { Keep(m_values.proxyOverrideFlag, on); }
    void SetAlternativeProxyType(const std::string& type) override { Keep(m_values.alternativeProxyType, type); }
    void SetAlternativeProxyServer(const std::string& server) override;
    // Leaves the alternative type and server stored; without the flag the getters do not look at
    // them.
    void ClearProxyOverrideFlag() override { Keep(m_values.proxyOverrideFlag, false); }

    std::int32_t GetAutoUpdateMode() const override { return Get(m_values.autoUpdateMode); }
    // Stores any mode as given. The machine-wide switch is applied in Load, which sets the mode
    // back to off.
    void SetAutoUpdateMode(std::int32_t mode) override { Store(m_values.autoUpdateMode, mode); }
    Json::Value GetAutoUpdate() const override { return Get(m_values.autoUpdate); }
    // The way to change the update state: `edit` gets a copy under the lock, and the store is
    // marked modified only if the copy comes back different.
    void EditAutoUpdate(const std::function<void(Json::Value& state)>& edit) override;
    LocationTexts GetSuperNodes() const override { return Get(m_values.superNodes); }
    // Marks the store modified even if the list is the same as before.
    void SetSuperNodes(const LocationTexts& nodes) override;
    std::wstring GetSoundPath(int id) const override;
    // An id without an entry gets one, so the set of ids is not limited to those in SoundKeyTable.
    void SetSoundPath(int id, const std::wstring& path) override { StoreEntry(m_values.soundFiles, id, path); }
    bool GetContactsStyleCompact() const override { return Get(m_values.contactsStyleCompact); }
    void SetContactsStyleCompact(bool compact) override { Store(m_values.contactsStyleCompact, compact); }

    // The codec getters drop the `present` half of the setting. A parameter that is absent is
    // therefore not told apart from one that holds the same number: after a load without a policy
    // this gives 0 until DefaultCodecSamplesPerSecond has run.
    std::uint32_t GetCodecSamplesPerSecond() const override { return Get(m_values.codecSamplesPerSecond).value; }
    std::uint32_t GetCodecPacketsPerSecond() const override { return Get(m_values.codecPacketsPerSecond).value; }
    std::uint32_t GetCodecBitrate() const override { return Get(m_values.codecBitrate).value; }
    std::uint32_t GetCodecQuality() const override { return Get(m_values.codecQuality).value; }
    std::uint32_t GetCodecComplexity() const override { return Get(m_values.codecComplexity).value; }
    std::uint32_t GetCodecPacketLossRate() const override { return Get(m_values.codecPacketLossRate).value; }
    bool GetCodecEnableVbr() const override { return Get(m_values.codecEnableVbr).value; }
    std::uint32_t GetAmrPacketsPerSecond() const override { return Get(m_values.amrPacketsPerSecond).value; }
    std::uint32_t GetAmrBitrate() const override { return Get(m_values.amrBitrate).value; }
    bool GetAmrEnableDtx() const override { return Get(m_values.amrEnableDtx).value; }
    bool GetEnableFEC() const override { return Get(m_values.enableFec); }
    std::uint32_t GetBufferMargin() const override { return Get(m_values.bufferMargin).value; }
    std::uint32_t GetBufferThreshold() const override { return Get(m_values.bufferThreshold).value; }

    bool GetVoxEnabled() const override { return Get(m_values.voxEnabled); }
    void SetVoxEnabled(bool enabled) override { Store(m_values.voxEnabled, enabled); }
    // Pass true to ask for the setting alone, false to have server history count as well: with
    // both settings on, true gives true and false gives false.
    bool GetPresetupEnabled(bool alone) const override;
    void SetPresetupEnabled(bool enabled) override { Store(m_values.presetupEnabled, enabled); }
    // Each of the four vox values is stored by itself, without a check against the others, so
    // keeping the two thresholds in a sensible relation is up to the caller.
    void SetVoxActivationThreshold(std::int32_t level) override { Store(m_values.vox.activationThreshold, level); }
    void SetVoxDeactivationThreshold(std::int32_t level) override { Store(m_values.vox.deactivationThreshold, level); }
    void SetVoxTriggerTime(std::uint32_t ms) override { Store(m_values.vox.triggerTime, ms); }
    void SetVoxRelaxationTime(std::uint32_t ms) override { Store(m_values.vox.relaxationTime, ms); }
    std::int32_t GetVoxActivationThreshold() const override { return Get(m_values.vox.activationThreshold); }
    std::int32_t GetVoxDeactivationThreshold() const override { return Get(m_values.vox.deactivationThreshold); }
    std::uint32_t GetVoxTriggerTime() const override { return Get(m_values.vox.triggerTime); }
    std::uint32_t GetVoxRelaxationTime() const override { return Get(m_values.vox.relaxationTime); }
    std::int32_t GetRecordAmplifierGain() const override { return Get(m_values.recordAmplifierGain); }
    void SetRecordAmplifierGain(std::int32_t gain) override { Store(m_values.recordAmplifierGain, gain); }
    std::int32_t GetPlaybackAmplifierGain() const override { return Get(m_values.playbackAmplifierGain); }
    void SetPlaybackAmplifierGain(std::int32_t gain) override { Store(m_values.playbackAmplifierGain, gain); }
    // Copies both ports under one lock, so the pair belongs together.
    void GetRadioSettings(CRadioPortSettings& tx, CRadioPortSettings& rx) const override;
    void SetRadioSettings(const CRadioPortSettings& tx, const CRadioPortSettings& rx) override;
    // This pair and the one for the picture hosts do not override anything, so they are called on
    // this class and not through CUserSettings.
    TextSet GetGatewayCableManufacturers() const { return Get(m_values.gatewayCableManufacturers); }
    void SetGatewayCableManufacturers(const TextSet& names) { Store(m_values.gatewayCableManufacturers, names); }
    TextSet GetPictureHosts() const { return Get(m_values.pictureHosts); }
    void SetPictureHosts(const TextSet& hosts) { Store(m_values.pictureHosts, hosts); }
    void AddToDisconnectList(const std::wstring& name) override;
    void RemoveFromDisconnectList(const std::wstring& name) override;
    bool IsInDisconnectList(const std::wstring& name) const override;
    // Goes through Store, so clearing a list that is already empty does not cause a write.
    void ClearDisconnectList() override { Store(m_values.disconnectList, TextSet()); }
    bool GetLSDeflate() const override { return Get(m_values.lsDeflate); }
    bool GetProtectHistory() const override { return Get(m_values.protectHistory); }
    // Derived from the number instead of stored: 0 repeats gives false, 3 gives true. The two can
    // therefore not contradict each other.
    bool HasMaxAlertRepeats() const override { return GetMaxAlertRepeats() != 0; }
    std::uint32_t GetMaxAlertRepeats() const override { return Get(m_values.maxAlertRepeats); }
    // Fixed to true, and the setter stores nothing, so calling it has no effect on memory or file.
    bool GetNoTrendings() const override { return true; }
    void SetNoTrendings(bool) override {}
    std::int32_t GetTrendListView() const override { return Get(m_values.trendListView); }
    void SetTrendListView(std::int32_t view) override { Store(m_values.trendListView, view); }
    // Not const, because the first call makes the id when none has been read.
    std::string GetClientUniqueId() override;
    bool GetImagesRestricted() const override { return Get(m_values.imagesRestricted); }
    void SetImagesRestricted(bool restricted) override { Store(m_values.imagesRestricted, restricted); }
    bool GetOpenConversations() const override { return Get(m_values.openConversations); }
    void SetOpenConversations(bool open) override { Store(m_values.openConversations, open); }
    bool GetForceHQVR() const override { return Get(m_values.forceHqvr); }
    void SetForceHQVR(bool force) override { Store(m_values.forceHqvr, force); }
    bool GetSaveVoxState() const override { return Get(m_values.saveVoxState); }
    void SetSaveVoxState(bool save) override { Store(m_values.saveVoxState, save); }
    void SetVoxContact(const std::string& contact) override { Store(m_values.voxContact, contact); }
    std::string GetVoxContact() const override { return Get(m_values.voxContact); }
    bool GetDontSavePassword() const override { return Get(m_values.dontSavePassword); }
    // Records the choice only; the password held in memory is not cleared by this call.
    void SetDontSavePassword(bool dontSave) override { Store(m_values.dontSavePassword, dontSave); }
    // Has no setter here. It is one of the policy-controlled keys, and it also decides the answer
    // of GetPresetupEnabled(false).
    bool GetServerHistory() const override { return Get(m_values.serverHistory); }
    std::uint32_t GetLastViewProfileWidth() const override { return Get(m_values.lastViewProfileWidth); }
    void SetLastViewProfileWidth(std::uint32_t width) override { Store(m_values.lastViewProfileWidth, width); }
    std::uint32_t GetLastEditProfileWidth() const override { return Get(m_values.lastEditProfileWidth); }
    void SetLastEditProfileWidth(std::uint32_t width) override { Store(m_values.lastEditProfileWidth, width); }
    void SetGatewayModeEnabled(bool enabled) override { Store(m_values.gatewayModeEnabled, enabled); }
    bool GetGatewayModeEnabled() const override { return Get(m_values.gatewayModeEnabled); }
    bool GetEnablePolyphony() const override { return Get(m_values.enablePolyphony); }
    void SetEnablePolyphony(bool enable) override { Store(m_values.enablePolyphony, enable); }
    void SetFavKeysMode(std::uint32_t mode) override { Store(m_values.favKeysMode, mode); }
    std::uint32_t GetFavKeysMode() const override { return Get(m_values.favKeysMode); }
    bool GetSearchBar() const override { return Get(m_values.searchBar); }
    void SetSearchBar(bool show) override { Store(m_values.searchBar, show); }
    bool GetAdHocConversations() const override { return Get(m_values.adHocConversations); }
    bool GetGeotrackingEnabled() const override { return Get(m_values.geotrackingEnabled); }
    std::uint32_t GetGeotrackingReportInterval() const override { return Get(m_values.geotrackingReportInterval); }
    bool GetGeotracking() const override { return Get(m_values.geotracking); }
    std::int32_t GetUnansweredCallsMode() const override { return Get(m_values.unansweredCallsMode); }
    void SetUnansweredCallsMode(std::int32_t mode) override { Store(m_values.unansweredCallsMode, mode); }
    std::uint32_t GetUnansweredBalancedMaxInterval() const override {
        return Get(m_values.unansweredBalancedMaxInterval);
    }
    void SetUnansweredBalancedMaxInterval(std::uint32_t interval) override {
        Store(m_values.unansweredBalancedMaxInterval, interval);
    }
    std::uint32_t GetContactHistoryDurationHrs() const override { return Get(m_values.contactHistoryDurationHrs); }
    // Returns the bounded value that was stored, which may differ from `hours`.
    std::uint32_t SetContactHistoryDurationHrs(std::uint32_t hours) override;
    bool GetContactHistoryExclusiveDbAccess() const override { return Get(m_values.contactHistoryExclusiveDbAccess); }
    void SetContactHistoryExclusiveDbAccess(bool exclusive) override {
        Store(m_values.contactHistoryExclusiveDbAccess, exclusive);
    }
    // Reads snSettings, while EditSnState below changes snState; an edit there does not show up in
    // this result.
    Json::Value GetSnSettings() const override { return Get(m_values.snSettings); }
    // Runs `edit` on the stored state itself, not on a copy, and marks the store modified even if
    // nothing was changed. The callback holds the lock, so it should be short and must not wait
    // for another thread that uses the store.
    void EditSnState(const std::function<void(Json::Value& state)>& edit) override;
    bool IsInstanceName(std::wstring_view name) const override;
    bool GetForceComplexPasswords() const override { return Get(m_values.forceComplexPasswords); }
    std::uint32_t GetPasswordsMinLength() const override { return Get(m_values.passwordsMinLength); }
    bool GetPasswordsNonAlphaNumeric() const override { return Get(m_values.passwordsNonAlphaNumeric); }
    bool GetPasswordsNumber() const override { return Get(m_values.passwordsNumber); }
    bool GetPasswordsUpperAndLowerCaseLetters() const override {
        return Get(m_values.passwordsUpperAndLowerCaseLetters);
    }
    bool GetAllowTextMessage() const override { return Get(m_values.allowTextMessage); }
    void SetAllowTextMessage(bool allow) override { Store(m_values.allowTextMessage, allow); }
    // The stored value is the restriction, so the answer is turned round: no restriction means
    // allowed.
    bool IsLowDelayAllowed() const override { return !Get(m_values.lowDelayRestricted); }
    std::wstring GetEmergencyButtonChannelName() const override { return Get(m_values.emergencyButtonChannelName); }
    // Asks the machine-wide setting at each call and does not look at m_values, so nothing in the
    // settings file can change the answer.
    bool IsAutoUpdateDisabled() const override;
    // The setting is stored in seconds; the result is wide enough that the conversion does not
    // overflow 32 bits.
    std::uint64_t GetMaxVoiceMessageDurationMs() const override;
    std::uint32_t GetNotificationKindMask() const override { return kNotificationKindMask; }
    bool GetServerKickDisabled() const override { return Get(m_values.serverKickDisabled); }
    bool IsPromoViewed(const std::string& id) const override;
    void AddViewedPromo(const std::string& id) override;

    // Not part of the CUserSettings interface. EnableHistory is a policy-controlled key, so a
    // value set here gives way to the policy when a settings file is read under one.
    void SetEnableHistory(bool enable) { Store(m_values.enableHistory, enable); }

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
    // Binary 110, so bits 1 and 2 are set and bit 0 is not. The same for each store; it is neither
    // read from the file nor changed by a policy.
    static constexpr std::uint32_t kNotificationKindMask = 6;

    // Returns by value on purpose: the copy is finished before the guard releases the lock. A
    // reference would let the caller read the member while another thread changes it.
    template <class T>
    T Get(const T& member) const {
        THREAD_MISC::CGuard guard(m_lock);
        return member;
    }
    // Stores `value` and marks the store modified when it differs; returns whether it did.
    template <class T>
    bool Store(T& member, const T& value) {
        THREAD_MISC::CGuard guard(m_lock);
        // Comparing first means that setting the same value again does not make the next save
        // rewrite the file.
        if (member == value) {
            return false;
        }
        member = value;
        m_modified = true;
        return true;
    }
    // Stores a value that the file does not keep, without marking the store modified.
    template <class T>
    void Keep(T& member, const T& value) {
        THREAD_MISC::CGuard guard(m_lock);
        // Fits values that last only for this run, such as the proxy override; raising the flag
        // for them would rewrite the file for nothing.
        member = value;
    }
    // Enters `value` under `key`, marking the store modified unless the same value is already entered.
    template <class Key, class T>
    void StoreEntry(std::map<Key, T>& map, const Key& key, const T& value) {
        THREAD_MISC::CGuard guard(m_lock);
        // try_emplace leaves an existing entry as it is, so the old text can still be compared.
        // With "a" under 3, entering "b" finds added false and the texts different, and
        // overwrites; entering "a" again does nothing.
        if (const auto [entry, added] = map.try_emplace(key, value); added || entry->second != value) {
            entry->second = value;
            m_modified = true;
        }
    }
    // Takes the key by value so that null can be replaced before the comparison, which goes by
    // content and not by pointer.
    bool StoreHotKey(std::shared_ptr<IHotKeyData>& member, std::shared_ptr<IHotKeyData> key);
    // Defined in the source file, so only code there can use it; the Default functions above are
    // its callers.
    template <class T, class IsValid>
    void ApplyDefault(COptionalSetting<T>& setting, T value, IsValid isValid);

    // Clears the flag only after a successful write, both under one lock. With nothing modified it
    // returns true without touching the disk.
    bool WriteAndClearModified();
    // Called from the constructor before m_folder is set, so it must not depend on that member.
    void ConfirmRequestedReset(std::wstring_view folderName);
    // Does nothing for a path other than the settings file, as only that one would be overwritten
    // by an ordinary save.
    void KeepUnreadableFileAside(const std::wstring& path);

    CLogger* const m_log;
    // Names the value under the current user's run key; when it is empty, turning autostart off is
    // refused.
    const std::wstring m_runValueName;
    // Set once in the constructor and only read afterwards, which is why the path functions take
    // no lock for it.
    std::wstring m_folder;
    // Mutable so that const getters can lock. It must be re-entrant: Load holds it and calls
    // WriteAndClearModified, which takes it again and calls WriteSettingsFile, which takes it a
    // third time.
    mutable THREAD_MISC::CLock m_lock;
    // Atomic because SetModified and ClearModified change it without the lock. True means that
    // memory holds something the settings file may not have yet.
    std::atomic<bool> m_modified{false};
    // Guarded by m_lock; a reference to a member may be formed without the lock, but reading or
    // writing through it may not.
    CUserSettingsValues m_values;
    // Handed to m_values on each read, so a parser set after a load has no effect until the next
    // one.
    LocationTextParser m_locationParser;
    // Guarded by m_lock as a pointer only; calls on the devices are made outside the lock, because
    // they may be slow.
    std::shared_ptr<IGatewaySoundDevices> m_gatewaySoundDevices;
};
