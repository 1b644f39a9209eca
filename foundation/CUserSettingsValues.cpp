/*
 * Turns the parsed settings JSON into the fields of one settings object, and those fields back
 * into the text of the file. Read runs its parts over the same root in a fixed order, and some
 * steps need what an earlier one stored: the proxy password needs the proxy server, the sound
 * repair needs the sound files. An outdated password form, an outdated sound file or an idle time
 * of zero is corrected in memory and raises one shared flag, which Read returns. Write passes a
 * single text writer through the line members, the three lists and the lead members.
 */
#include "foundation/CUserSettingsValues.h"

#include <algorithm>

#include "audio/vocabulary/CHotKeyDataSimple.h"
#include "contacts/vocabulary/PresenceCodes.h"
#include "foundation/CLogger.h"
#include "foundation/CSettingsTextWriter.h"
#include "foundation/JsonRead.h"
#include "foundation/PathText.h"
#include "foundation/RadioSettingsJson.h"
#include "foundation/SettingsValueReaders.h"
#include "foundation/StartOptions.h"
#include "foundation/StoredPassword.h"
#include "foundation/vocabulary/AsciiText.h"
#include "foundation/vocabulary/CaseFold.h"
#include "foundation/vocabulary/TextConvert.h"
#include "platform/kernel/Thread.h"

namespace {

using W = CSettingsTextWriter;

constexpr std::wstring_view kOldSoundFile = L"snd/chirsp.mp3";  // folded, "/" standing for either separator
// Must stay the length of the folder part of kOldSoundFile: RepairSoundFiles keeps that many
// characters from the match on and replaces the rest.
constexpr std::size_t kSoundFileNameAt = 4;                     // after "snd/"
constexpr std::wstring_view kNewSoundFileName = L"new_conversation.wav";

constexpr std::uint32_t kMinBalancedInterval = 5;
constexpr std::uint32_t kMaxBalancedInterval = 600;
constexpr std::uint32_t kBalancedIntervalWhenAbsent = 15;
constexpr std::uint32_t kMaxContactHistoryHours = 100;
constexpr std::uint32_t kMinContactHistoryHours = 1;
constexpr std::int32_t kLowestVoxLevel = -80;
constexpr std::int32_t kHighestVoxLevel = 0;
constexpr std::uint32_t kLongestVoxTime = 2000;
constexpr std::uint32_t kPasswordsMinLengthWhenAbsent = 8;
constexpr std::int32_t kNotificationPositionWhenAbsent = 32767;

// The right side is built in full before the assignment, so the value already held serves as the
// fallback. The setting is marked present whatever the file holds, so a codec key missing from the
// file appears in the next written text with its current value.
void ReadOptional(const Json::Value& value, COptionalSetting<std::uint32_t>& setting) {
    setting = {JsonReadUInt(value, setting.value), true};
}

void ReadOptional(const Json::Value& value, COptionalSetting<bool>& setting) {
    setting = {JsonReadBool(value, setting.value), true};
}

void WriteOptional(W& writer, const char* key, const COptionalSetting<std::uint32_t>& setting) {
    writer.LineWhen(setting.present, key, W::Number(setting.value));
}

void WriteOptional(W& writer, const char* key, const COptionalSetting<bool>& setting) {
    writer.LineWhen(setting.present, key, W::Flag(setting.value));
}

// A protected password of its purpose replaces `password`; one stored in the clear or without a purpose by an older
// version is taken as it is and counts as a repair, so that the next write stores it protected for its purpose.
void ReadPassword(const Json::Value& value, const wchar_t* key, const std::string& purpose, CLogger* log,
                  std::string& password, bool* repaired) {
    // An absent, empty or non-text value leaves the password in memory as it was and is not a
    // repair.
    if (!foundation::IsNonEmptyJsonText(value)) {
        return;
    }
    std::string read;
    switch (foundation::ReadStoredPassword(value.asString(), purpose, &read)) {
        case StoredPasswordForm::Protected:
            password = std::move(read);
            break;
        case StoredPasswordForm::Unbound:
        case StoredPasswordForm::Plain:
            password = std::move(read);
            *repaired = true;
            break;
        // The password in memory stays as it was, and `repaired` is not raised, so this case alone
        // does not make Read report a change.
        case StoredPasswordForm::Unreadable:
            Log(log, kLogError,
                L"The stored %s was protected for another user or another purpose, or changed; it is ignored", key);
            break;
    }
}

// A password as the file keeps it. When it cannot be protected it is left out rather than written in the clear.
std::string PasswordText(const std::string& password, const wchar_t* key, const std::string& purpose, CLogger* log) {
    std::string stored = foundation::ProtectStoredPassword(password, purpose);
    // An empty password is no failure, so only a non-empty one that came back empty is logged. The
    // member is then still written, with an empty text that ReadPassword skips on the next load.
    if (stored.empty() && !password.empty() && log) {
        // The error code belongs to the last platform call, so no other call may come between the
        // failed protection and this line.
        Log(log, kLogError, L"The %s cannot be protected: %08X; it is not stored", key, plat::GetLastError());
    }
    return W::Text(stored);
}

// Bounds the fallback as well as the stored number: -100 becomes -80, 5 becomes 0, and -40 stays.
std::int32_t ReadVoxLevel(const Json::Value& value, std::int32_t current) {
    return std::clamp(JsonReadInt(value, current), kLowestVoxLevel, kHighestVoxLevel);
}

std::uint32_t ReadVoxTime(const Json::Value& value, std::uint32_t current) {
    return std::min(JsonReadUInt(value, current), kLongestVoxTime);
}

// The window keeps its right and bottom edges; the file keeps width and height. Both are 32-bit sums and
// differences that wrap rather than overflow, so a huge width read back writes the same width again.
std::int32_t Edge(std::int32_t origin, std::uint32_t extent) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(origin) + extent);
}

// Exact inverse of Edge: origin 100 and width 800 give the edge 900, and 900 - 100 gives 800
// again. With width 4294967295 the edge wraps to 99, and 99 - 100 wraps back to 4294967295. The
// casts matter, since signed overflow would be undefined.
std::uint32_t Extent(std::int32_t origin, std::int32_t edge) {
    return static_cast<std::uint32_t>(edge) - static_cast<std::uint32_t>(origin);
}

}  // namespace

std::shared_ptr<IHotKeyData> CUserSettingsValues::MakeSimpleHotKey(std::uint32_t value) {
    return std::make_shared<CHotKeyDataSimple>(value);
}

std::uint32_t CUserSettingsValues::BoundedContactHistoryHours(std::uint32_t hours) {
    return std::clamp(hours, kMinContactHistoryHours, kMaxContactHistoryHours);
}

// Works on its own copy of the text. Blanks go everywhere, not just at the ends: " pro xy : 80"
// becomes "proxy:80". Other white space, such as a line break, stays.
std::string CUserSettingsValues::WithoutBlanks(std::string text) {
    std::erase_if(text, [](char c) { return c == ' ' || c == '\t'; });
    return text;
}

// All five hot keys are set from the start because WriteLineMembers dereferences them
// unconditionally. A program started under an instance name allows multiple instances by default;
// ReadSignIn falls back to the same rule.
CUserSettingsValues::CUserSettingsValues()
    : allowMultipleInstances(!foundation::GetInstanceName().empty()),
      hotKeySpeak(MakeSimpleHotKey(kHotKeySpeak)),
      hotKeyLock(MakeSimpleHotKey(kHotKeyLock)),
      hotKeyReplay(MakeSimpleHotKey(kHotKeyReplay)),
      hotKeyChorus(MakeSimpleHotKey(kHotKeyChorus)),
      hotKeyAC(MakeSimpleHotKey(0)) {}

void CUserSettingsValues::Reset() {
    // The sound files are the one thing that outlives a reset. They have to be moved out first,
    // because the assignment that follows replaces every field, soundFiles included.
    auto sounds = std::move(soundFiles);
    *this = CUserSettingsValues();
    soundFiles = std::move(sounds);
}

void CUserSettingsValues::EnterDefaultSoundFiles() {
    // Replaces whatever is stored for a sound that has a default and leaves the other sounds
    // alone. Reading overwrites an entry only when the file has a text for it, so this has to run
    // before Read for the defaults to fill the gaps; run afterwards, it would undo the user's
    // choices.
    for (const SoundKey& sound : SoundKeyTable) {
        if (sound.defaultFile) {
            soundFiles[sound.id] = sound.defaultFile;
        }
    }
}

// The reader. Each part takes the keys in the order that the file has always been read in.

bool CUserSettingsValues::Read(const Json::Value& root, CLogger* log, const LocationTextParser& parser) {
    // Expects an object or null as root: the const operator[] of Json::Value gives a null value
    // for a missing key but does not accept other types. Keep the order of the calls:
    // RepairSoundFiles, inside ReadLateKeys, works on the entries that ReadStatusAndLists stored.
    // True means that memory now differs from the file because of a repair; bounding a number to
    // its range is not reported.
    bool repaired = false;
    ReadAudioAndAway(root, &repaired);
    ReadCodecNumbers(root);
    ReadNotificationsAndHotKeys(root);
    ReadSignIn(root, log, &repaired);
    ReadWindowAndNetwork(root, log, &repaired);
    ReadLimits(root);
    ReadStatusAndLists(root, log, parser);
    ReadVoiceActivation(root);
    ReadViewAndPolicy(root);
    ReadLateKeys(root, &repaired);
    return repaired;
}

void CUserSettingsValues::ReadAudioAndAway(const Json::Value& root, bool* repaired) {
    foundation::ReadTextOrClear(root["PlaybackDevice"], playbackDevice);
    foundation::ReadTextOrClear(root["RecordingDevice"], recordingDevice);
    autoMicrophoneGain = JsonReadBool(root["AutoMicrophoneGain"], false);
    denoise = JsonReadBool(root["Denoise"], true);
    autoawayEnabled = JsonReadBool(root["AutoawayEnabled"], false);
    autoaway = JsonReadUInt(root["Autoaway"], kAutoawayMinutes);
    // No idle time at all cannot be meant: the automatic away status is switched off instead.
    if (autoaway == 0) {
        // A missing key takes kAutoawayMinutes, so it is a stored 0 that gets here.
        // AutoawayEnabled true with Autoaway 0 ends as false with kAutoawayMinutes, and the next
        // write stores both.
        autoawayEnabled = false;
        autoaway = kAutoawayMinutes;
        *repaired = true;
    }
}

void CUserSettingsValues::ReadCodecNumbers(const Json::Value& root) {
    // The first entry spells out std::pair so that the element type of the list can be deduced;
    // the plain braces after it convert to that type. A bool setting has another type and cannot
    // join the list, so codecEnableVbr and amrEnableDtx are read on their own below.
    for (auto [key, setting] : {std::pair{"CodecSamplesPerSecond", &codecSamplesPerSecond},
                                {"CodecPacketsPerSecond", &codecPacketsPerSecond},
                                {"CodecBitrate", &codecBitrate},
                                {"CodecQuality", &codecQuality},
                                {"CodecComplexity", &codecComplexity},
                                {"CodecPacketLossRate", &codecPacketLossRate},
                                {"BufferMargin", &bufferMargin},
                                {"BufferThreshold", &bufferThreshold}}) {
        ReadOptional(root[key], *setting);
    }
    ReadOptional(root["CodecEnableVbr"], codecEnableVbr);
    ReadOptional(root["AmrPacketsPerSecond"], amrPacketsPerSecond);
    ReadOptional(root["AmrBitrate"], amrBitrate);
    ReadOptional(root["AmrEnableDtx"], amrEnableDtx);
}

void CUserSettingsValues::ReadNotificationsAndHotKeys(const Json::Value& root) {
    notifyIncoming = JsonReadBool(root["NotifyIncoming"], true);
    notifyOutgoing = JsonReadBool(root["NotifyOutgoing"], true);
    vibrateWhenBusy = JsonReadBool(root["VibrateWhenBusy"], true);
    vibrateOnCts = JsonReadBool(root["VibrateOnCTS"], false);
    bringToForegroundWhenTransmitting = JsonReadBool(root["BringToForegroundWhenTransmitting"], true);
    bringToForegroundWhenReceiving = JsonReadBool(root["BringToForegroundWhenReceiving"], true);
    idleTimeout = JsonReadUInt(root["IdleTimeout"], idleTimeout);
    soloTimeout = JsonReadUInt(root["SoloTimeout"], soloTimeout);
    hotKeySpeak = ReadHotKeyValue(root["HotKeySpeak"], MakeSimpleHotKey(kHotKeySpeak));
    hotKeyLock = ReadHotKeyValue(root["HotKeyLock"], MakeSimpleHotKey(kHotKeyLock));
    hotKeyReplay = ReadHotKeyValue(root["HotKeyReplay"], MakeSimpleHotKey(kHotKeyReplay));
    hotKeyChorus = ReadHotKeyValue(root["HotKeyChorus"], MakeSimpleHotKey(kHotKeyChorus));
    hotKeyAC = ReadHotKeyValue(root["HotKeyAC"], MakeSimpleHotKey(0));
    notificationPosition.left = JsonReadInt(root["NotificationLeft"], kNotificationPositionWhenAbsent);
    notificationPosition.top = JsonReadInt(root["NotificationTop"], kNotificationPositionWhenAbsent);
    conversationLayout.width = JsonReadInt(root["ConvWidth"], 0);
    conversationLayout.height = JsonReadInt(root["ConvHeight"], 0);
    conversationLayout.split = JsonReadInt(root["ConvSplit"], 0);
    conversationLayout.zoom = JsonReadInt(root["ConvZoom"], 0);
}

void CUserSettingsValues::ReadSignIn(const Json::Value& root, CLogger* log, bool* repaired) {
    // Read first because the rest of this part depends on it: it turns automatic sign-in off and
    // decides whether the password is read at all.
    dontSavePassword = JsonReadBool(root["dontSavePassword"], false);
    autoLogin = JsonReadBool(root["AutoLogin"], false) && !dontSavePassword;
    allowMultipleInstances = JsonReadBool(root["AllowMultipleInstances"], !foundation::GetInstanceName().empty());
    foundation::ReadNonEmptyText(root["Username"], username);
    if (dontSavePassword) {
        password.clear();
        return;
    }
    // ReadPassword works on UTF-8 while the field is wide. The current password is converted first
    // so that it is still there afterwards when the file has no usable one.
    std::string text = WideToUtf8(password);
    ReadPassword(root["Password"], L"Password", foundation::StoredPasswordPurpose("Password"), log, text, repaired);
    password = Utf8ToWide(text);
}

void CUserSettingsValues::ReadWindowAndNetwork(const Json::Value& root, CLogger* log, bool* repaired) {
    // The origin has to be read before the edges derived from it. WindowLeft 100 with WindowWidth
    // 800 gives right 900; with none of the keys present, the rectangle is all zeros.
    windowRect.left = JsonReadInt(root["WindowLeft"], 0);
    windowRect.top = JsonReadInt(root["WindowTop"], 0);
    windowRect.right = Edge(windowRect.left, JsonReadUInt(root["WindowWidth"], 0));
    windowRect.bottom = Edge(windowRect.top, JsonReadUInt(root["WindowHeight"], 0));
    const Json::Value& style = root["ContactsStyle"];
    contactsStyleCompact = style.isString() && foundation::EqualsAsciiNoCase(style.asString(), "Compact");
    keepAlive = JsonReadUInt(root["KeepAlive"], 230000);
    udpKeepAlive = JsonReadUInt(root["UdpKeepAlive"], 30000);
    proxyEnable = JsonReadBool(root["ProxyEnable"], false);
    foundation::ReadNonEmptyText(root["ProxyType"], proxyType);
    if (const Json::Value& server = root["ProxyServer"]; foundation::IsNonEmptyJsonText(server)) {
        proxyServer = WithoutBlanks(server.asString());
    }
    proxyEnableAuth = JsonReadBool(root["ProxyEnableAuth"], false);
    foundation::ReadNonEmptyText(root["ProxyAuthUsername"], proxyAuthUsername);
    // The password is bound to the proxy server, so proxyServer must already hold its final text,
    // without blanks. If the server was edited in the file, the purpose differs from the one used
    // for writing, and the stored password can turn out unreadable.
    ReadPassword(root["ProxyAuthPassword"], L"ProxyAuthPassword",
                 foundation::StoredPasswordPurpose("ProxyAuthPassword", proxyServer), log, proxyAuthPassword, repaired);
    clientListeningPort = JsonReadUInt(root["ClientListeningPort"], 0);
    useOnlyTcp = JsonReadBool(root["UseOnlyTcp"], false);
    disableTls = JsonReadBool(root["DisableTls"], false);
    disableUpnp = JsonReadBool(root["DisableUPnP"], false);
    forceCdFmt = JsonReadBool(root["ForceCDFmt"], false);
}

void CUserSettingsValues::ReadLimits(const Json::Value& root) {
    enableHistory = JsonReadBool(root["EnableHistory"], true);
    enableFec = JsonReadBool(root["EnableFEC"], true);
    lsDeflate = JsonReadBool(root["LSDeflate"], true);
    maxHistorySize = JsonReadUInt(root["MaxHistorySize"], 67108864);
    writeLog = JsonReadBool(root["WriteLog"], false);
    debugStatus = JsonReadBool(root["DebugStatus"], false);
    protectHistory = JsonReadBool(root["ProtectHistory"], false);
    maxAlertRepeats = JsonReadUInt(root["MaxAlertRepeats"], 0);
    enablePolyphony = JsonReadBool(root["EnablePolyphony"], false);
    gatewayModeEnabled = JsonReadBool(root["SetGatewayMode"], false);
    skipGatewayAutoTune = JsonReadBool(root["SkipGatewayAutoTune"], false);
    favKeysMode = JsonReadUInt(root["FavKeysMode"], 0);
    // The key for this id is CodecId. Neither writer part has a member of that name, so the id can
    // come from a file but is not written back.
    foundation::ReadNonEmptyText(root["CodecId"], clientUniqueId);
}

void CUserSettingsValues::ReadStatusAndLists(const Json::Value& root, CLogger* log, const LocationTextParser& parser) {
    foundation::ReadTextOrClear(root["Language"], language);
    const Json::Value& status = root["LastStatus"];
    lastStatus = status.isString() ? StatusCodeFromText(status.asString()) : BUDDY_::kStatusOnline;
    // Clears the texts of every status in the table before reading, so a message dropped from the
    // file is also dropped here. Other codes keep their text. As a pass of its own it cannot erase
    // a text that the next loop has just stored.
    for (const StatusMessageKey& message : StatusMessageKeyTable) {
        customStatusMessages.erase(message.status);
    }
    for (const StatusMessageKey& message : StatusMessageKeyTable) {
        if (const Json::Value& value = root[message.key]; value.isString()) {
            customStatusMessages[message.status] = Utf8ToWide(value.asString());
        }
    }
    for (const SoundKey& sound : SoundKeyTable) {
        // A missing key leaves the entry as it was, such as a default file, while an empty text is
        // stored and replaces it.
        if (const Json::Value& value = root[sound.key]; value.isString()) {
            soundFiles[sound.id] = Utf8ToWide(value.asString());
        }
    }
    ReadSuperNodes(root["SuperNodes"], log, parser);
    foundation::AddTextElements(root["Userlist"], userlist);
    blockedGroups.clear();
    foundation::AddTextElements(root["BlockedGroups"], blockedGroups);
    autoUpdateMode = JsonReadInt(root["AutoUpdateMode"], autoUpdateMode);
    autoUpdate = root["AutoUpdate"];
    snSettings = root["SnSettings"];
    snState = root["SnState"];
    searchBar = JsonReadBool(root["SearchBar"], true);
}

void CUserSettingsValues::ReadSuperNodes(const Json::Value& value, CLogger* log, const LocationTextParser& parser) {
    superNodes.clear();
    if (!value.isArray()) {
        return;
    }
    for (const Json::Value& element : value) {
        if (!element.isString()) {
            continue;
        }
        std::string plain = element.asString();
        // Without a parser the text is taken as it stands. With one, `plain` receives the location
        // to keep, and a false result drops the element. The parser gets a separate text as input,
        // so writing to `plain` cannot change what it is reading. Order and duplicates are kept.
        if (!parser || parser(element.asString(), plain, log)) {
            superNodes.push_back(std::move(plain));
        }
    }
}

void CUserSettingsValues::ReadVoiceActivation(const Json::Value& root) {
    voxEnabled = JsonReadBool(root["VoxEnabled"], false);
    // Without this object the levels and times stay as they are. Inside it, a missing member falls
    // back to its current value, which is then bounded too: a level to -80 to 0, a time to at most
    // 2000.
    if (const Json::Value& settings = root["VoxSettings"]; settings.isObject()) {
        vox.activationThreshold = ReadVoxLevel(settings["ActivationThreshold"], vox.activationThreshold);
        vox.deactivationThreshold = ReadVoxLevel(settings["DeactivationThreshold"], vox.deactivationThreshold);
        vox.triggerTime = ReadVoxTime(settings["TriggerTime"], vox.triggerTime);
        vox.relaxationTime = ReadVoxTime(settings["RelaxationTime"], vox.relaxationTime);
    }
    recordAmplifierGain = JsonReadInt(root["RecordAmplifierGain"], recordAmplifierGain);
    playbackAmplifierGain = JsonReadInt(root["PlaybackAmplifierGain"], playbackAmplifierGain);
}

void CUserSettingsValues::ReadViewAndPolicy(const Json::Value& root) {
    noTrendings = JsonReadBool(root["NoTrendings"], false);
    trendListView = JsonReadInt(root["TrendListView"], 0) == 1 ? 1 : 0;
    // Older files kept the restriction itself; newer ones keep the permission.
    const Json::Value& allowImages = root["allowImageMessage"];
    // allowImageMessage wins when both keys are present, and it means the opposite of the field:
    // false there gives imagesRestricted true. A file with only ImagesRestricted true also gives
    // true, and the next write stores that as allowImageMessage false, without the old key.
    imagesRestricted =
        allowImages.isNull() ? JsonReadBool(root["ImagesRestricted"], false) : !JsonReadBool(allowImages, true);
    allowTextMessage = JsonReadBool(root["allowTextMessage"], false);
    openConversations = JsonReadBool(root["OpenConversations"], true);
    forceHqvr = JsonReadBool(root["ForceHQVR"], false);
    saveVoxState = JsonReadBool(root["SaveVoxState"], false);
    foundation::ReadTextOrClear(root["VoxContact"], voxContact);
    serverHistory = JsonReadBool(root["serverHistory"], false);
    presetupEnabled = JsonReadBool(root["PresetupEnabled"], true);
    adHocConversations = JsonReadBool(root["adHocConversations"], false);
    geotrackingEnabled = JsonReadBool(root["geotrackingEnabled"], false);
    geotrackingReportInterval = JsonReadUInt(root["geotrackingReportInterval"], 0);
    // Falls back to the flag read just above, so geotrackingEnabled has to come first: true there
    // and no geotracking key gives true for both.
    geotracking = JsonReadBool(root["geotracking"], geotrackingEnabled);
    adHocsRestricted = !JsonReadBool(root["adHocsAllowed"], true);
    lowDelayRestricted = JsonReadBool(root["lowDelayRestricted"], true);
    lastEditProfileWidth = JsonReadUInt(root["LastEditProfileWidth"], 0);
    lastViewProfileWidth = JsonReadUInt(root["LastViewProfileWidth"], 0);
    // Each direction is read on its own: a file with just a TX object changes radio.tx and leaves
    // radio.rx as it was. The flag passed along tells transmit from receive and has to match the
    // one that WriteLeadMembers gives to RadioPortMembers.
    if (const Json::Value& radioSettings = root["RadioSettings"]; radioSettings.isObject()) {
        if (const Json::Value& tx = radioSettings["TX"]; tx.isObject()) {
            foundation::ReadRadioPortSettings(tx, true, radio.tx);
        }
        if (const Json::Value& rx = radioSettings["RX"]; rx.isObject()) {
            foundation::ReadRadioPortSettings(rx, false, radio.rx);
        }
    }
    // Emptied before being filled, which WriteLeadMembers relies on: it leaves out an empty
    // manufacturer or host list, and the missing key has to read back as an empty list.
    gatewayCableManufacturers.clear();
    foundation::AddTextElements(root["GatewayCableManufacturers"], gatewayCableManufacturers);
    pictureHosts.clear();
    foundation::AddTextElements(root["PictureHosts"], pictureHosts);
    disconnectList.clear();
    foundation::AddTextElements(root["DisconnectList"], disconnectList);
}

void CUserSettingsValues::ReadLateKeys(const Json::Value& root, bool* repaired) {
    RepairSoundFiles(repaired);
    ReadPasswordRules(root);
    serverKickDisabled = JsonReadBool(root["ServerKickDisabled"], false);
    unansweredCallsMode = JsonReadInt(root["UnansweredCallsMode"], unansweredCallsMode);
    // A missing key gives 15, a stored 0 is raised to 5, and 1000 is cut to 600.
    unansweredBalancedMaxInterval =
        std::clamp(JsonReadUInt(root["UnansweredBalancedMaxInterval"], kBalancedIntervalWhenAbsent),
                   kMinBalancedInterval, kMaxBalancedInterval);
    contactHistoryDurationHrs =
        BoundedContactHistoryHours(JsonReadUInt(root["ContactHistoryDurationHrs"], kContactHistoryHours));
    contactHistoryExclusiveDbAccess = JsonReadBool(root["ContactHistoryExclusiveDbAccess"], true);
    ReadEmergencyChannel(root["emergencyButtonChannelName"]);
    maxVoiceMessageDuration = JsonReadUInt(root["maxVoiceMessageDuration"], 0);
    viewedPromos.clear();
    foundation::AddTextElements(root["viewedPromo"], viewedPromos);
}

// The rules apply only while complex passwords are forced; otherwise the previous rules stay.
void CUserSettingsValues::ReadPasswordRules(const Json::Value& root) {
    forceComplexPasswords = JsonReadBool(root["forceComplexPasswords"], false);
    if (!forceComplexPasswords) {
        return;
    }
    passwordsNonAlphaNumeric = JsonReadBool(root["passwordsNonAlphaNumeric"], false);
    passwordsNumber = JsonReadBool(root["passwordsNumber"], false);
    passwordsUpperAndLowerCaseLetters = JsonReadBool(root["passwordsUpperAndLowerCaseLetters"], false);
    passwordsMinLength = JsonReadUInt(root["passwordsMinLength"], kPasswordsMinLengthWhenAbsent);
}

// A sound file that no longer ships is replaced by the one that took its place. Settings files written on Windows
// separate with backslashes; the folder and separator found stay as they are.
void CUserSettingsValues::RepairSoundFiles(bool* repaired) {
    for (auto& [id, file] : soundFiles) {
        // The match is found in a folded copy but applied to the original, so folding and slash
        // conversion must keep the positions of the characters. In "C:\App\Snd\Chirsp.mp3" the
        // match is at 7, the text is cut at 7 + 4 = 11, and the result is
        // "C:\App\Snd\new_conversation.wav". That name no longer matches, so a later load does not
        // repair it again.
        const auto at = foundation::WithForwardSlashes(foundation::FoldCase(file)).find(kOldSoundFile);
        if (at != std::wstring::npos) {
            file.replace(at + kSoundFileNameAt, std::wstring::npos, kNewSoundFileName);
            *repaired = true;
        }
    }
}

void CUserSettingsValues::ReadEmergencyChannel(const Json::Value& value) {
    if (value.isString()) {
        emergencyButtonChannelName = Utf8ToWide(value.asString());
        return;
    }
    if (!value.isArray()) {
        return;
    }
    // The first text element wins: [5, "Alpha", "Beta"] gives "Alpha". With no text in the array,
    // the previous name stays.
    for (const Json::Value& element : value) {
        if (element.isString()) {
            emergencyButtonChannelName = Utf8ToWide(element.asString());
            return;
        }
    }
}

// The writer: line members, the lists, then lead members, each in its fixed place.

std::string CUserSettingsValues::Write(CLogger* log) const {
    W writer;
    WriteLineMembers(writer, log);
    writer.Line("SuperNodes", W::TextArray(superNodes));
    writer.Line("Userlist", W::TextArray(userlist));
    // Written even when no group is blocked: this is the one member without a comma of its own,
    // and the members before and after it count on its being there. Exactly one Tail call must
    // stand between the line and the lead members.
    writer.Tail("BlockedGroups", W::TextArray(blockedGroups));
    WriteLeadMembers(writer);
    return writer.Finish();
}

void CUserSettingsValues::WriteLineMembers(W& writer, CLogger* log) const {
    writer.LineWhen(!playbackDevice.empty(), "PlaybackDevice", W::Text(playbackDevice));
    writer.LineWhen(!recordingDevice.empty(), "RecordingDevice", W::Text(recordingDevice));
    writer.Line("AutoMicrophoneGain", W::Flag(autoMicrophoneGain));
    writer.Line("Denoise", W::Flag(denoise));
    writer.Line("AutoawayEnabled", W::Flag(autoawayEnabled));
    writer.Line("Autoaway", W::Number(autoaway));
    writer.Line("NotifyIncoming", W::Flag(notifyIncoming));
    writer.Line("NotifyOutgoing", W::Flag(notifyOutgoing));
    writer.Line("VibrateWhenBusy", W::Flag(vibrateWhenBusy));
    writer.Line("VibrateOnCTS", W::Flag(vibrateOnCts));
    writer.Line("BringToForegroundWhenTransmitting", W::Flag(bringToForegroundWhenTransmitting));
    writer.Line("BringToForegroundWhenReceiving", W::Flag(bringToForegroundWhenReceiving));
    writer.Line("SoloTimeout", W::Number(soloTimeout));
    // Each binding writes its own member, key included, so the key given here must match the one
    // that ReadNotificationsAndHotKeys looks up.
    writer.LineMember(hotKeySpeak->WriteJson("HotKeySpeak"));
    writer.LineMember(hotKeyLock->WriteJson("HotKeyLock"));
    writer.LineMember(hotKeyReplay->WriteJson("HotKeyReplay"));
    writer.LineMember(hotKeyChorus->WriteJson("HotKeyChorus"));
    writer.LineMember(hotKeyAC->WriteJson("HotKeyAC"));
    writer.Line("ConvWidth", W::Number(conversationLayout.width));
    writer.Line("ConvHeight", W::Number(conversationLayout.height));
    writer.Line("ConvSplit", W::Number(conversationLayout.split));
    writer.Line("ConvZoom", W::Number(conversationLayout.zoom));
    writer.Line("NotificationLeft", W::Number(notificationPosition.left));
    writer.Line("NotificationTop", W::Number(notificationPosition.top));
    writer.Line("AllowMultipleInstances", W::Flag(allowMultipleInstances));
    // Combined again here, as in ReadSignIn, so that the file cannot ask for automatic sign-in
    // while the password is left out, whatever the two fields hold.
    writer.Line("AutoLogin", W::Flag(autoLogin && !dontSavePassword));
    writer.Line("Username", W::Text(username));
    if (!dontSavePassword) {
        writer.Line("Password", PasswordText(WideToUtf8(password), L"Password",
                                             foundation::StoredPasswordPurpose("Password"), log));
    }
    writer.Line("WindowLeft", W::Number(windowRect.left));
    writer.Line("WindowTop", W::Number(windowRect.top));
    writer.Line("WindowWidth", W::Number(Extent(windowRect.left, windowRect.right)));
    writer.Line("WindowHeight", W::Number(Extent(windowRect.top, windowRect.bottom)));
    writer.Line("ContactsStyle", W::Text(contactsStyleCompact ? "Compact" : "Normal"));
    WriteOptional(writer, "CodecSamplesPerSecond", codecSamplesPerSecond);
    WriteOptional(writer, "CodecPacketsPerSecond", codecPacketsPerSecond);
    WriteOptional(writer, "CodecBitrate", codecBitrate);
    WriteOptional(writer, "CodecQuality", codecQuality);
    WriteOptional(writer, "CodecComplexity", codecComplexity);
    WriteOptional(writer, "CodecPacketLossRate", codecPacketLossRate);
    WriteOptional(writer, "CodecEnableVbr", codecEnableVbr);
    WriteOptional(writer, "AmrPacketsPerSecond", amrPacketsPerSecond);
    WriteOptional(writer, "AmrBitrate", amrBitrate);
    WriteOptional(writer, "AmrEnableDtx", amrEnableDtx);
    WriteOptional(writer, "BufferMargin", bufferMargin);
    WriteOptional(writer, "BufferThreshold", bufferThreshold);
    // Written only when on: a missing key reads as false, so true is the one value that these four
    // members ever need.
    writer.LineWhen(disableTls, "DisableTls", W::Flag(true));
    writer.LineWhen(disableUpnp, "DisableUPnP", W::Flag(true));
    writer.LineWhen(forceCdFmt, "ForceCDFmt", W::Flag(true));
    writer.LineWhen(serverKickDisabled, "ServerKickDisabled", W::Flag(true));
    writer.Line("UdpKeepAlive", W::Number(udpKeepAlive));
    writer.Line("ClientListeningPort", W::Number(clientListeningPort));
    writer.Line("UseOnlyTcp", W::Flag(useOnlyTcp));
    writer.Line("LSDeflate", W::Flag(lsDeflate));
    writer.Line("WriteLog", W::Flag(writeLog));
    writer.Line("DebugStatus", W::Flag(debugStatus));
    writer.Line("Language", W::Text(language));
    writer.Line("LastStatus", W::Text(StatusCodeToText(lastStatus)));
    writer.Line("ProxyEnable", W::Flag(proxyEnable));
    writer.Line("ProxyType", W::Text(proxyType));
    writer.Line("ProxyServer", W::Text(proxyServer));
    writer.Line("ProxyEnableAuth", W::Flag(proxyEnableAuth));
    writer.Line("ProxyAuthUsername", W::Text(proxyAuthUsername));
    // The purpose must come out the same as in ReadWindowAndNetwork. The reader strips blanks from
    // the server first, so proxyServer must not hold any here, or the two purposes could differ.
    writer.Line("ProxyAuthPassword",
                PasswordText(proxyAuthPassword, L"ProxyAuthPassword",
                             foundation::StoredPasswordPurpose("ProxyAuthPassword", proxyServer), log));
    // Walking the table rather than the map keeps the members in a fixed order and leaves out
    // entries whose status has no key.
    for (const StatusMessageKey& message : StatusMessageKeyTable) {
        if (const auto entry = customStatusMessages.find(message.status); entry != customStatusMessages.end()) {
            writer.Line(message.key, W::Text(entry->second));
        }
    }
    // An entry with an empty text is still written, so that on the next load it replaces the
    // default file again.
    for (const SoundKey& sound : SoundKeyTable) {
        if (const auto entry = soundFiles.find(sound.id); entry != soundFiles.end()) {
            writer.Line(sound.key, W::Text(entry->second));
        }
    }
}

void CUserSettingsValues::WriteLeadMembers(W& writer) const {
    writer.Lead("VoxEnabled", W::Flag(voxEnabled));
    writer.Lead("VoxSettings", W::Object({{"ActivationThreshold", W::Number(vox.activationThreshold)},
                                          {"DeactivationThreshold", W::Number(vox.deactivationThreshold)},
                                          {"TriggerTime", W::Number(vox.triggerTime)},
                                          {"RelaxationTime", W::Number(vox.relaxationTime)}},
                                         1));
    writer.Lead("RecordAmplifierGain", W::Number(recordAmplifierGain));
    writer.Lead("PlaybackAmplifierGain", W::Number(playbackAmplifierGain));
    // The inner objects are made as text first, so they must be told their final depth: 2 indents
    // their members by six blanks and their closing braces by three, in line with the TX and RX
    // keys of the enclosing object at depth 1.
    writer.Lead("RadioSettings", W::Object({{"TX", W::Object(foundation::RadioPortMembers(radio.tx, true), 2)},
                                            {"RX", W::Object(foundation::RadioPortMembers(radio.rx, false), 2)}},
                                           1));
    writer.Lead("DisconnectList", W::TextArray(disconnectList));
    writer.Lead("AutoUpdateMode", W::Number(autoUpdateMode));
    writer.Lead("AutoUpdate", W::Compact(autoUpdate));
    writer.Lead("SnSettings", W::Compact(snSettings));
    writer.Lead("SnState", W::Compact(snState));
    writer.Lead("adHocConversations", W::Flag(adHocConversations));
    writer.Lead("geotrackingEnabled", W::Flag(geotrackingEnabled));
    writer.Lead("geotracking", W::Flag(geotracking));
    writer.Lead("geotrackingReportInterval", W::Number(geotrackingReportInterval));
    writer.Lead("NoTrendings", W::Flag(noTrendings));
    writer.LeadWhen(trendListView == 1, "TrendListView", W::Number(trendListView));
    writer.Lead("allowImageMessage", W::Flag(!imagesRestricted));
    // Only the restriction is stored, because a missing key reads as allowed. The condition and
    // the reader's fallback belong together: if the fallback became false, a file written without
    // restriction would read back as restricted. The same holds for lowDelayRestricted below,
    // whose fallback is true.
    writer.LeadWhen(adHocsRestricted, "adHocsAllowed", W::Flag(false));
    writer.Lead("allowTextMessage", W::Flag(allowTextMessage));
    writer.LeadWhen(!lowDelayRestricted, "lowDelayRestricted", W::Flag(false));
    writer.Lead("OpenConversations", W::Flag(openConversations));
    writer.Lead("ForceHQVR", W::Flag(forceHqvr));
    writer.Lead("SaveVoxState", W::Flag(saveVoxState));
    writer.Lead("VoxContact", W::Text(voxContact));
    writer.Lead("serverHistory", W::Flag(serverHistory));
    writer.LeadWhen(!viewedPromos.empty(), "viewedPromo", W::TextArray(viewedPromos));
    writer.Lead("LastEditProfileWidth", W::Number(lastEditProfileWidth));
    writer.Lead("LastViewProfileWidth", W::Number(lastViewProfileWidth));
    writer.Lead("SetGatewayMode", W::Flag(gatewayModeEnabled));
    writer.Lead("EnablePolyphony", W::Flag(enablePolyphony));
    writer.LeadWhen(skipGatewayAutoTune, "SkipGatewayAutoTune", W::Flag(true));
    writer.LeadWhen(!gatewayCableManufacturers.empty(), "GatewayCableManufacturers",
                    W::TextArray(gatewayCableManufacturers));
    writer.LeadWhen(!pictureHosts.empty(), "PictureHosts", W::TextArray(pictureHosts));
    writer.Lead("FavKeysMode", W::Number(favKeysMode));
    writer.Lead("SearchBar", W::Flag(searchBar));
    writer.Lead("UnansweredCallsMode", W::Number(unansweredCallsMode));
    writer.Lead("UnansweredBalancedMaxInterval", W::Number(unansweredBalancedMaxInterval));
    // Left out while it equals the default, so a file without the key follows any later change of
    // kContactHistoryHours.
    writer.LeadWhen(contactHistoryDurationHrs != kContactHistoryHours, "ContactHistoryDurationHrs",
                    W::Number(contactHistoryDurationHrs));
    writer.LeadWhen(!contactHistoryExclusiveDbAccess, "ContactHistoryExclusiveDbAccess", W::Flag(false));
}
