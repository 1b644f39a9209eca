#pragma once

#include <array>

namespace contactsui {

// The 22 texts of the contacts window (its splash and its context menu), in the order they are loaded.
enum ContactText {
    kSigningOut,
    kSetSolo,
    kCallAlert,
    kRemoveSolo,
    kExitEmergency,
    kTalkToUser,
    kShowHistory,
    kPlayNewMessages,
    kResetNewMessages,
    kShareImage,
    kSendText,
    kMute,
    kUnmute,
    kMuteInChannel,
    kUnmuteInChannel,
    kAddFavourite,
    kRemoveFavourite,
    kAdjustVolume,
    kOpenMap,
    kLocateOnMap,
    kMarkAnswered,
    kRemoveRecent,
    kContactTextCount
};

// A text's key in the language section "contacts" and its English; a null key for the one text never localised.
struct ContactTextKey {
    const char* key;
    const wchar_t* english;
};

extern const std::array<ContactTextKey, kContactTextCount> kContactTexts;

}  // namespace contactsui
