#include "foundation/CUserSettingsValues.h"

#include "audio/vocabulary/CHotKeyDataSimple.h"
#include "foundation/CLogger.h"
#include "foundation/CSettingsTextWriter.h"
#include "foundation/CaseFold.h"
#include "foundation/JsonRead.h"
#include "foundation/SettingsValueReaders.h"
#include "foundation/StartOptions.h"
#include "foundation/StoredPassword.h"
#include "foundation/TextConvert.h"
#include "platform/Thread.h"

namespace {

using W = CSettingsTextWriter;

constexpr std::wstring_view kOldSoundFile = L"snd/chirsp.mp3";
constexpr std::wstring_view kNewSoundFile = L"snd/new_conversation.wav";

void ReadOptional(const Json::Value& value, COptionalSetting<std::uint32_t>& setting) {
    setting = {JsonReadUInt(value, setting.value), true};
}

void ReadOptional(const Json::Value& value, COptionalSetting<bool>& setting) {
    setting = {JsonReadBool(value, setting.value), true};
}

void WriteOptional(W& writer, const char* key, const COptionalSetting<std::uint32_t>& setting) {
    if (setting.present) {
        writer.Line(key, W::Number(setting.value));
    }
}

void WriteOptional(W& writer, const char* key, const COptionalSetting<bool>& setting) {
    if (setting.present) {
        writer.Line(key, W::Flag(setting.value));
    }
}

// A protected password replaces `password`; one stored in the clear by an older version is taken as it is and
// counts as a repair, so that the next write stores it protected.
void ReadPassword(const Json::Value& value, const wchar_t* key, CLogger* log, std::string& password, bool* repaired) {
    if (!IsNonEmptyJsonText(value)) {
        return;
    }
    std::string read;
    switch (ReadStoredPassword(value.asString(), &read)) {
        case StoredPasswordForm::Protected:
            password = std::move(read);
            break;
        case StoredPasswordForm::Plain:
            password = std::move(read);
            *repaired = true;
            break;
        case StoredPasswordForm::Unreadable:
            if (log) {
                Log(log, 2, L"The stored %s was protected for another user or changed; it is ignored", key);
            }
            break;
    }
}

// A password as the file keeps it. When it cannot be protected it is left out rather than written in the clear.
std::string PasswordText(const std::string& password, const wchar_t* key, CLogger* log) {
    std::string stored = ProtectStoredPassword(password);
    if (stored.empty() && !password.empty() && log) {
        Log(log, 2, L"The %s cannot be protected: %08X; it is not stored", key, plat::GetLastError());
    }
    return W::Text(stored);
}

}  // namespace

std::shared_ptr<IHotKeyData> CUserSettingsValues::MakeSimpleHotKey(std::uint32_t value) {
    return std::make_shared<CHotKeyDataSimple>(value);
}

CUserSettingsValues::CUserSettingsValues()
    : allowMultipleInstances(!GetInstanceName().empty()),
      hotKeySpeak(MakeSimpleHotKey(kHotKeySpeak)),
      hotKeyLock(MakeSimpleHotKey(kHotKeyLock)),
      hotKeyReplay(MakeSimpleHotKey(kHotKeyReplay)),
      hotKeyChorus(MakeSimpleHotKey(kHotKeyChorus)),
      hotKeyAC(MakeSimpleHotKey(0)) {}

void CUserSettingsValues::Reset() {
    auto sounds = std::move(soundFiles);
    *this = CUserSettingsValues();
    soundFiles = std::move(sounds);
}

void CUserSettingsValues::EnterDefaultSoundFiles() {
    for (const SoundKey& sound : SoundKeyTable) {
        if (sound.defaultFile) {
            soundFiles[sound.id] = sound.defaultFile;
        }
    }
}

bool CUserSettingsValues::Read(const Json::Value& root, CLogger* log) {
    bool repaired = false;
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
    idleTimeout = JsonReadUInt(root["IdleTimeout"], idleTimeout);
    hotKeySpeak = ReadHotKeyValue(root["HotKeySpeak"], MakeSimpleHotKey(kHotKeySpeak));
    hotKeyLock = ReadHotKeyValue(root["HotKeyLock"], MakeSimpleHotKey(kHotKeyLock));
    hotKeyReplay = ReadHotKeyValue(root["HotKeyReplay"], MakeSimpleHotKey(kHotKeyReplay));
    hotKeyChorus = ReadHotKeyValue(root["HotKeyChorus"], MakeSimpleHotKey(kHotKeyChorus));
    hotKeyAC = ReadHotKeyValue(root["HotKeyAC"], MakeSimpleHotKey(0));
    ReadSignIn(root, log, &repaired);
    keepAlive = JsonReadUInt(root["KeepAlive"], 230000);
    ReadPassword(root["ProxyAuthPassword"], L"ProxyAuthPassword", log, proxyAuthPassword, &repaired);
    enableHistory = JsonReadBool(root["EnableHistory"], true);
    maxHistorySize = JsonReadUInt(root["MaxHistorySize"], 67108864);
    protectHistory = JsonReadBool(root["ProtectHistory"], false);
    maxAlertRepeats = JsonReadUInt(root["MaxAlertRepeats"], 0);
    ReadNonEmptyText(root["CodecId"], clientUniqueId);
    for (const SoundKey& sound : SoundKeyTable) {
        if (const Json::Value& value = root[sound.key]; value.isString()) {
            soundFiles[sound.id] = Utf8ToWide(value.asString());
        }
    }
    AddTextElements(root["Userlist"], userlist);
    blockedGroups.clear();
    AddTextElements(root["BlockedGroups"], blockedGroups);
    autoUpdateMode = JsonReadInt(root["AutoUpdateMode"], autoUpdateMode);
    serverHistory = JsonReadBool(root["serverHistory"], false);
    presetupEnabled = JsonReadBool(root["PresetupEnabled"], true);
    adHocConversations = JsonReadBool(root["adHocConversations"], false);
    geotrackingEnabled = JsonReadBool(root["geotrackingEnabled"], false);
    geotrackingReportInterval = JsonReadUInt(root["geotrackingReportInterval"], 0);
    geotracking = JsonReadBool(root["geotracking"], geotrackingEnabled);
    adHocsRestricted = !JsonReadBool(root["adHocsAllowed"], true);
    RepairSoundFiles(&repaired);
    ReadEmergencyChannel(root["emergencyButtonChannelName"]);
    return repaired;
}

void CUserSettingsValues::ReadSignIn(const Json::Value& root, CLogger* log, bool* repaired) {
    dontSavePassword = JsonReadBool(root["dontSavePassword"], false);
    autoLogin = JsonReadBool(root["AutoLogin"], false) && !dontSavePassword;
    allowMultipleInstances = JsonReadBool(root["AllowMultipleInstances"], !GetInstanceName().empty());
    ReadNonEmptyText(root["Username"], username);
    if (dontSavePassword) {
        password.clear();
        return;
    }
    std::string text = WideToUtf8(password);
    ReadPassword(root["Password"], L"Password", log, text, repaired);
    password = Utf8ToWide(text);
}

// A sound file that no longer ships is replaced by the one that took its place.
void CUserSettingsValues::RepairSoundFiles(bool* repaired) {
    for (auto& [id, file] : soundFiles) {
        const auto at = FoldCase(file).find(kOldSoundFile);
        if (at != std::wstring::npos) {
            file = file.substr(0, at) + std::wstring(kNewSoundFile);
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
    for (const Json::Value& element : value) {
        if (element.isString()) {
            emergencyButtonChannelName = Utf8ToWide(element.asString());
            return;
        }
    }
}

// Line members, the lists, then lead members, each in its fixed place.
std::string CUserSettingsValues::Write(CLogger* log) const {
    W writer;
    writer.LineMember(hotKeySpeak->WriteJson("HotKeySpeak"));
    writer.LineMember(hotKeyLock->WriteJson("HotKeyLock"));
    writer.LineMember(hotKeyReplay->WriteJson("HotKeyReplay"));
    writer.LineMember(hotKeyChorus->WriteJson("HotKeyChorus"));
    writer.LineMember(hotKeyAC->WriteJson("HotKeyAC"));
    writer.Line("AllowMultipleInstances", W::Flag(allowMultipleInstances));
    writer.Line("AutoLogin", W::Flag(autoLogin && !dontSavePassword));
    writer.Line("Username", W::Text(username));
    if (!dontSavePassword) {
        writer.Line("Password", PasswordText(WideToUtf8(password), L"Password", log));
    }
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
    writer.Line("ProxyAuthPassword", PasswordText(proxyAuthPassword, L"ProxyAuthPassword", log));
    for (const SoundKey& sound : SoundKeyTable) {
        if (const auto entry = soundFiles.find(sound.id); entry != soundFiles.end()) {
            writer.Line(sound.key, W::Text(entry->second));
        }
    }
    writer.Line("Userlist", W::TextArray(userlist));
    writer.Tail("BlockedGroups", W::TextArray(blockedGroups));
    writer.Lead("AutoUpdateMode", W::Number(autoUpdateMode));
    writer.Lead("adHocConversations", W::Flag(adHocConversations));
    writer.Lead("geotrackingEnabled", W::Flag(geotrackingEnabled));
    writer.Lead("geotracking", W::Flag(geotracking));
    writer.Lead("geotrackingReportInterval", W::Number(geotrackingReportInterval));
    if (adHocsRestricted) {
        writer.Lead("adHocsAllowed", W::Flag(false));
    }
    writer.Lead("serverHistory", W::Flag(serverHistory));
    return writer.Finish();
}
