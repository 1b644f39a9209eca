#pragma once

#include <json/value.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "contacts/vocabulary/PresenceCodes.h"
#include "foundation/COptionalSetting.h"
#include "foundation/CRadioPortSettings.h"

class CLogger;
class IHotKeyData;
class CSettingsTextWriter;

// Turns one supernode location text into its plain "a.b.c.d:port" form; false when it does not parse. Parsing a
// location needs the network layer, so the controller hands the store one (net/SuperNodeTexts.h).
using LocationTextParser = std::function<bool(const std::string& text, std::string& plain, CLogger* log)>;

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

    struct StatusMessageKey {
        std::int32_t status;
        const char* key;
    };
    // The custom status messages that the file keeps, in the order it keeps them.
    static constexpr std::array<StatusMessageKey, 4> StatusMessageKeyTable{{
        {2, "CustomOnlineMessage"},
        {3, "CustomBusyMessage"},
        {4, "CustomAwayMessage"},
        {5, "CustomHeadphonesMessage"},
    }};

    // The default hot keys: modifier flags in the high half, the virtual key in the low one.
    static constexpr std::uint32_t kHotKeySpeak = 145;       // Scroll Lock
    static constexpr std::uint32_t kHotKeyLock = 0x20091;    // Ctrl+Scroll Lock
    static constexpr std::uint32_t kHotKeyReplay = 0x40091;  // Shift+Scroll Lock
    static constexpr std::uint32_t kHotKeyChorus = 0x60020;  // Ctrl+Shift+Space
    static constexpr std::uint32_t kHotKeyAC = 0x10023;      // Alt+End
    static std::shared_ptr<IHotKeyData> MakeSimpleHotKey(std::uint32_t value);

    static constexpr std::uint32_t kUnsetCodecNumber = 0xFFFFFFFF;
    static constexpr std::uint32_t kAutoawayMinutes = 10;
    static constexpr std::uint32_t kContactHistoryHours = 10;

    // The bounds that reading, and for some the setters, keep values within.
    static std::uint32_t BoundedContactHistoryHours(std::uint32_t hours);
    // A proxy server text without its spaces and tabs.
    static std::string WithoutBlanks(std::string text);

    struct WindowRect {
        std::int32_t left = 0;
        std::int32_t top = 0;
        std::int32_t right = 0;
        std::int32_t bottom = 0;
        bool operator==(const WindowRect&) const = default;
    };
    struct ConversationLayout {
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::int32_t split = 0;
        std::int32_t zoom = 0;
        bool operator==(const ConversationLayout&) const = default;
    };
    struct ScreenPosition {
        std::int32_t left = 32767;
        std::int32_t top = 32767;
        bool operator==(const ScreenPosition&) const = default;
    };
    // The voice activation: levels in dB, times in ms.
    struct VoxSettings {
        std::int32_t activationThreshold = -40;
        std::int32_t deactivationThreshold = -40;
        std::uint32_t triggerTime = 200;
        std::uint32_t relaxationTime = 700;
    };
    struct RadioSettings {
        CRadioPortSettings tx;
        CRadioPortSettings rx;
    };

    CUserSettingsValues();

    // Reads every key of `root` in the fixed order of the keys; some repairs look at values read before them.
    // True when a value was repaired on the way, so that the store writes it back. `log` may be null; without a
    // `parser` the supernode texts are kept as they stand.
    bool Read(const Json::Value& root, CLogger* log, const LocationTextParser& parser);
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
    std::int32_t lastStatus = BUDDY_::kStatusOnline;
    std::map<std::int32_t, std::wstring> customStatusMessages;  // by presence code
    std::string clientUniqueId;

    // Window and lists.
    WindowRect windowRect;
    ConversationLayout conversationLayout;
    ScreenPosition notificationPosition;
    bool contactsStyleCompact = false;
    std::uint32_t lastViewProfileWidth = 0;
    std::uint32_t lastEditProfileWidth = 0;
    bool openConversations = true;
    bool searchBar = true;
    std::int32_t trendListView = 0;  // 0 or 1
    bool noTrendings = false;
    std::uint32_t favKeysMode = 0;
    std::wstring language;
    std::set<std::string> viewedPromos;

    // Behaviour, notifications and administrator limits.
    bool notifyIncoming = true;
    bool notifyOutgoing = true;
    bool vibrateWhenBusy = true;
    bool vibrateOnCts = false;
    bool bringToForegroundWhenTransmitting = true;
    bool bringToForegroundWhenReceiving = true;
    bool autoawayEnabled = false;
    std::uint32_t autoaway = kAutoawayMinutes;  // minutes
    std::uint32_t idleTimeout = 120;
    std::uint32_t soloTimeout = 300;
    std::int32_t unansweredCallsMode = 0;
    std::uint32_t unansweredBalancedMaxInterval = 0;
    std::uint32_t maxAlertRepeats = 0;
    std::wstring emergencyButtonChannelName;
    std::uint32_t maxVoiceMessageDuration = 0;  // seconds
    bool allowTextMessage = false;
    bool imagesRestricted = false;
    bool adHocsRestricted = false;
    bool adHocConversations = false;
    bool geotrackingEnabled = false;
    bool geotracking = false;
    std::uint32_t geotrackingReportInterval = 0;
    bool serverHistory = false;
    bool presetupEnabled = true;
    bool lowDelayRestricted = true;
    bool serverKickDisabled = false;
    bool gatewayModeEnabled = false;
    bool skipGatewayAutoTune = false;
    // The manufacturer strings of the gateway cables accepted; none looks for no cable.
    TextSet gatewayCableManufacturers;
    // Hosts beyond the service's own that pictures may be downloaded from; none by default.
    TextSet pictureHosts;
    bool enablePolyphony = false;
    TextSet disconnectList;
    TextSet blockedGroups;
    bool forceComplexPasswords = false;
    bool passwordsNonAlphaNumeric = false;
    bool passwordsNumber = false;
    bool passwordsUpperAndLowerCaseLetters = false;
    std::uint32_t passwordsMinLength = 0;

    // History.
    bool enableHistory = true;
    std::uint32_t maxHistorySize = 67108864;
    bool protectHistory = false;
    std::uint32_t contactHistoryDurationHrs = kContactHistoryHours;
    bool contactHistoryExclusiveDbAccess = true;

    // Audio.
    std::wstring playbackDevice;
    std::wstring recordingDevice;
    std::wstring extraDevice;
    bool autoMicrophoneGain = false;
    bool denoise = true;
    bool forceCdFmt = false;
    bool forceHqvr = false;
    std::int32_t recordAmplifierGain = 0;
    std::int32_t playbackAmplifierGain = 0;
    bool voxEnabled = false;
    bool saveVoxState = false;
    std::string voxContact;
    VoxSettings vox;
    bool enableFec = true;
    bool lsDeflate = true;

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

    // Network. The second keep-alive values have no key.
    std::uint32_t keepAlive = 230000;
    std::uint32_t keepAlive2 = 30000;
    std::uint32_t udpKeepAlive = 30000;
    std::uint32_t udpKeepAlive2 = 30000;
    std::uint32_t clientListeningPort = 0;
    bool useOnlyTcp = false;
    bool disableTls = false;
    bool disableUpnp = false;
    bool proxyEnable = false;
    std::string proxyType;
    std::string proxyServer;  // host:port without blanks
    bool proxyEnableAuth = false;
    std::string proxyAuthUsername;
    std::string proxyAuthPassword;
    // The proxy that a downloader uses instead of the configured one while the override flag is set; no key.
    bool proxyOverrideFlag = false;
    std::string alternativeProxyType;
    std::string alternativeProxyServer;
    std::vector<std::string> superNodes;  // plain location texts
    Json::Value snSettings;
    Json::Value snState;
    std::int32_t autoUpdateMode = 0;
    Json::Value autoUpdate;
    bool writeLog = false;
    bool debugStatus = false;

    // Hot keys.
    std::shared_ptr<IHotKeyData> hotKeySpeak;
    std::shared_ptr<IHotKeyData> hotKeyLock;
    std::shared_ptr<IHotKeyData> hotKeyReplay;
    std::shared_ptr<IHotKeyData> hotKeyChorus;
    std::shared_ptr<IHotKeyData> hotKeyAC;

    // The radio interface of the radio-gateway mode.
    RadioSettings radio;

    // Sound files by sound id; an id without an entry has no sound.
    std::map<int, std::wstring> soundFiles;

private:
    void ReadAudioAndAway(const Json::Value& root, bool* repaired);
    void ReadCodecNumbers(const Json::Value& root);
    void ReadNotificationsAndHotKeys(const Json::Value& root);
    void ReadSignIn(const Json::Value& root, CLogger* log, bool* repaired);
    void ReadWindowAndNetwork(const Json::Value& root, CLogger* log, bool* repaired);
    void ReadLimits(const Json::Value& root);
    void ReadStatusAndLists(const Json::Value& root, CLogger* log, const LocationTextParser& parser);
    void ReadVoiceActivation(const Json::Value& root);
    void ReadViewAndPolicy(const Json::Value& root);
    void ReadLateKeys(const Json::Value& root, bool* repaired);
    void ReadSuperNodes(const Json::Value& value, CLogger* log, const LocationTextParser& parser);
    void ReadPasswordRules(const Json::Value& root);
    void RepairSoundFiles(bool* repaired);
    void ReadEmergencyChannel(const Json::Value& value);

    void WriteLineMembers(CSettingsTextWriter& writer, CLogger* log) const;
    void WriteLeadMembers(CSettingsTextWriter& writer) const;
};
