#pragma once

#include <json/value.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "foundation/COptionalSetting.h"

class CLogger;
class IHotKeyData;

// Every value of the settings store, one member per settings key at its construction default, with the reader
// and the writer of the settings file's object. Holds no lock: the store holds its own around every use.
struct CUserSettingsValues {
    using TextSet = std::set<std::wstring>;

    struct SoundKey {
        int id;
        const char* key;
        const wchar_t* defaultFile;  // relative to the program folder; null for none
    };
    // The notification sounds: their ids, settings keys and default files.
    static constexpr std::array<SoundKey, 9> SoundKeyTable{{
        {0, "WakeFromIdleSoundPath", L"snd/new_conversation.wav"},
        {1, "IncomingTransmissionSoundPath", L"snd/incoming.wav"},
        {2, "CTSSoundPath", L"snd/outgoing.wav"},
        {3, "OverSoundPath", nullptr},
        {4, "ErrorSoundPath", L"snd/error.wav"},
        {5, "PttUpSoundPath", nullptr},
        {6, "CallAlertSoundPath", L"snd/alert.wav"},
        {7, "SharedImageSoundPath", L"snd/image.wav"},
        {8, "EmergencySoundPath", L"snd/emergency.wav"},
    }};

    // The default hot keys: modifier flags in the high half, the virtual key in the low one.
    static constexpr std::uint32_t kHotKeySpeak = 145;       // Scroll Lock
    static constexpr std::uint32_t kHotKeyLock = 0x20091;    // Ctrl+Scroll Lock
    static constexpr std::uint32_t kHotKeyReplay = 0x40091;  // Shift+Scroll Lock
    static constexpr std::uint32_t kHotKeyChorus = 0x60020;  // Ctrl+Shift+Space
    static constexpr std::uint32_t kHotKeyAC = 0x10023;      // Alt+End
    static std::shared_ptr<IHotKeyData> MakeSimpleHotKey(std::uint32_t value);

    static constexpr std::uint32_t kUnsetCodecNumber = 0xFFFFFFFF;

    CUserSettingsValues();

    // Reads every key of `root` in the fixed order of the keys; some repairs look at values read before them.
    // True when a value was repaired on the way, so that the store writes it back. `log` may be null.
    bool Read(const Json::Value& root, CLogger* log);
    // The text of the settings file, without its byte-order mark. The passwords are written protected.
    std::string Write(CLogger* log) const;
    // Every value back to its construction default but the sound files, which stay.
    void Reset();
    void EnterDefaultSoundFiles();

    // Sign-in and instance.
    std::wstring username;
    std::wstring password;
    bool dontSavePassword = false;
    bool autoLogin = false;
    TextSet userlist;
    bool allowMultipleInstances;  // true when the "instance" start option is set
    std::string clientUniqueId;

    // Behaviour and administrator limits.
    std::uint32_t idleTimeout = 120;
    std::uint32_t maxAlertRepeats = 0;
    std::wstring emergencyButtonChannelName;
    bool adHocsRestricted = false;
    bool adHocConversations = false;
    bool geotrackingEnabled = false;
    bool geotracking = false;
    std::uint32_t geotrackingReportInterval = 0;
    bool serverHistory = false;
    bool presetupEnabled = true;
    TextSet blockedGroups;

    // History.
    bool enableHistory = true;
    std::uint32_t maxHistorySize = 67108864;
    bool protectHistory = false;

    // Codec parameters: absent until read or given their defaults.
    COptionalSetting<std::uint32_t> codecSamplesPerSecond{0};
    COptionalSetting<std::uint32_t> codecPacketsPerSecond{0};
    COptionalSetting<std::uint32_t> codecBitrate{0};
    COptionalSetting<std::uint32_t> codecQuality{kUnsetCodecNumber};
    COptionalSetting<std::uint32_t> codecComplexity{kUnsetCodecNumber};
    COptionalSetting<std::uint32_t> codecPacketLossRate{kUnsetCodecNumber};
    COptionalSetting<bool> codecEnableVbr{true};
    COptionalSetting<std::uint32_t> amrPacketsPerSecond{0};
    COptionalSetting<std::uint32_t> amrBitrate{0};
    COptionalSetting<bool> amrEnableDtx{true};
    COptionalSetting<std::uint32_t> bufferMargin{200};
    COptionalSetting<std::uint32_t> bufferThreshold{90};

    // Network.
    std::uint32_t keepAlive = 230000;
    std::string proxyAuthPassword;
    std::int32_t autoUpdateMode = 0;

    // Hot keys.
    std::shared_ptr<IHotKeyData> hotKeySpeak;
    std::shared_ptr<IHotKeyData> hotKeyLock;
    std::shared_ptr<IHotKeyData> hotKeyReplay;
    std::shared_ptr<IHotKeyData> hotKeyChorus;
    std::shared_ptr<IHotKeyData> hotKeyAC;

    // Sound files by sound id; an id without an entry has no sound.
    std::map<int, std::wstring> soundFiles;

private:
    void ReadSignIn(const Json::Value& root, CLogger* log, bool* repaired);
    void RepairSoundFiles(bool* repaired);
    void ReadEmergencyChannel(const Json::Value& value);
};
