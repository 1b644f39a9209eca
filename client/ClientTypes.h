#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "foundation/vocabulary/CaseFold.h"
#include "platform/ui/Messages.h"

// The types that the client callback interface names. Most belong to the libraries that hand them over and are
// only declared here, so that every library can include the interface without depending on the others; the
// interface passes them by shared pointer, reference or address.

class CLogger;

namespace BUDDY_ {
class CBuddyList;
class CItem;
}  // namespace BUDDY_

namespace Crypt {
class CRsa;
}

namespace LNG {
class CLanguageMngWin32;
}

namespace MESSAGING {
class CMessageBase;
class CMessageIn;
class CMessageManager;
class CMessageOut;
}  // namespace MESSAGING

class CAudioEncipher;
class CAudioFilter;
class CAudioSource;
class CCallAlertQueue;
class CCrosslinkMsgDetails;
class CCustomization;
class CDispatcher;
class CEmergencyData;
class CEmergencyManager;
class CGallery;
class CHistoryItem;
class CHistoryItemImage;
class CHistoryManager;
class CImageCache;
class CLocationHistoryItem;
class CNetworkDispatcher;
class CNetworkJob;
class CNetworkLocation;
class CNetworkSerialDispatcher;
class CNetworkSigninHive;
class COutgoingSharedImage;
class CPendingActionManager;
class CServers;
class CSnManager;
class CSoloManager;
class CucooClock;
class CUserSettingsWin32;
class IHotKeyData;
class IPostage;

// A presence: the own status, and the status of a contact.
struct CStatusRecord {
    std::wstring text;
    int code = 0;
};

// One sound device of the device lists, copied freely: the wave device index, the name (the endpoint id), the name
// to show and the mixer line of a capture device (-1 for the whole device). The empty record (index -1) stands for
// the system's default device.
struct CAudioDevice {
    int id = -1;
    std::wstring name;
    std::wstring displayName;
    int line = -1;

    const std::wstring& GetDisplayName() const { return displayName.empty() ? name : displayName; }
    // The same line of a device of the same name, ignoring case. The index is not compared: it changes when devices
    // come and go.
    bool Equals(const CAudioDevice& other) const { return MatchesNameAndLine(other.name, other.line); }
    bool NotEqual(const CAudioDevice& other) const { return !Equals(other); }
    // The two searches over device lists.
    bool MatchesIdAndLine(int otherId, int otherLine) const { return id == otherId && line == otherLine; }
    bool MatchesNameAndLine(std::wstring_view otherName, int otherLine) const {
        return line == otherLine && IsEqualNoCase(name, otherName);
    }
};

// A location the user sends to a contact.
struct CLocationRecord {
    std::shared_ptr<BUDDY_::CItem> item;
    double latitude = 0;
    double longitude = 0;
    double accuracy = 0;
    std::wstring description;
};
