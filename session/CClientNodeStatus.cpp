/*
 * Carries one pushed presence command into the contact model. OnStatusUpdate reads it into a
 * StatusFacts, looks up the contact or channel, sorts out packets from the user's own account and
 * drops what does not come from the dispatch account. Only then does it write the fields both
 * kinds share and pass on to ApplyChannelStatus or ApplyContactStatus. Those save the old state,
 * overwrite it, and raise OnContactUpdated only if one of the compared values changed. A channel
 * in use that has a key finally releases its command from m_pendingCommands, which m_lock guards.
 */
#include <algorithm>

#include "client/CClient.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "contacts/CChannel.h"
#include "contacts/ChannelPermissions.h"
#include "contacts/JsonValues.h"
#include "contacts/vocabulary/NameTexts.h"
#include "contacts/vocabulary/PresenceCodes.h"
#include "foundation/ClientLog.h"
#include "foundation/JsonRead.h"
#include "foundation/vocabulary/CaseFold.h"
#include "foundation/vocabulary/JsonEscape.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CConnection.h"
#include "net/CPacketInfo.h"
#include "net/CRsa.h"
#include "net/ParseLocation.h"
#include "session/CClientNode.h"
#include "session/JsonNumber.h"
#include "session/LocationList.h"
#include "session/StatusWords.h"

// The pushed "status_update": the presence of a contact or a channel, written into the contact model.

struct CClientNode::StatusFacts {
    // For an "authorise" command the status and the platform words keep the values they are built
    // with, since neither is read then.
    CStatusRecord status;
    session::PlatformWords platform;
    std::uint32_t featureMask = 0;
};

namespace {

// A boolean counts as a number, so "users_online": false still marks a channel command.
bool IsNumber(const Json::Value& value) {
    return value.isNumeric() || value.isBool();
}

// A missing member or one of another type gives an empty name. The type is tested first because
// asString throws for an array or an object.
std::wstring NameOf(const Json::Value& name) {
    return name.isString() ? TrimSpaces(Utf8ToWide(name.asString())) : std::wstring();
}

std::string TextOr(const Json::Value& value, std::string fallback) {
    return value.isString() ? value.asString() : fallback;
}

// The locations of "location" that read as numeric addresses, lowest rank first.
std::vector<CNetworkLocation> SortedLocations(const Json::Value& texts) {
    auto locations = session::ReadNumericLocationList(texts);
    // A stable sort keeps the given order among equal ranks: 2, 1, 1 becomes 1, 1, 2 with the two
    // 1s as they came. ApplyChannelStatus relies on the lowest rank being at the front.
    std::stable_sort(locations.begin(), locations.end(),
                     [](const CNetworkLocation& a, const CNetworkLocation& b) { return a.rank < b.rank; });
    return locations;
}

// The text counts as well as the code, so a contact that stays online but changes its message is
// still reported as updated.
bool SameStatus(const CStatusRecord& a, const CStatusRecord& b) {
    return a.code == b.code && a.text == b.text;
}

CCodecParams CodecParamsOf(const Json::Value& settings) {
    CCodecParams codec;
    codec.bitrate = static_cast<std::int32_t>(JsonReadUInt(settings["opusBitrate"], 0));
    codec.sampleRate = static_cast<std::uint16_t>(JsonReadUInt(settings["opusSampleRate"], 0));
    codec.frameMs = static_cast<std::uint8_t>(JsonReadUInt(settings["opusFrameSize"], 0));
    codec.framesPerPacket = static_cast<std::uint8_t>(JsonReadUInt(settings["opusFramesPerPacket"], 0));
    return codec;
}

}  // namespace

void CClientNode::OnStatusUpdate(const Incoming& in) {
    const Json::Value& command = in.command;
    const Json::Value& statusWord = command["status"];
    if (!m_client || !statusWord.isString() || statusWord.asString().empty()) {
        return;
    }
    StatusFacts facts;
    const bool authorise = IsEqualNoCaseA(statusWord.asString(), "authorise");
    if (!authorise) {
        facts.platform = session::ReadPlatformWords(command["platform"]);
        facts.status.code = StatusCodeFromText(statusWord.asString());
    }
    // A numeric "users_online" is what tells a channel from a contact. It also picks the member
    // that holds the name, "name" or "username".
    const bool channelForm = IsNumber(command["users_online"]);
    const std::string itemName = TextOr(command[channelForm ? "name" : "username"], {});
    const std::wstring name = NameOf(command[channelForm ? "name" : "username"]);
    const auto list = m_client->GetBuddyList();
    std::shared_ptr<BUDDY_::CBuddy> item;
    if (list && channelForm) {
        // An item that is not a channel becomes null here and is later treated as not found. This
        // cast is also what makes the static cast before ApplyChannelStatus valid.
        item = std::dynamic_pointer_cast<BUDDY_::CChannel>(list->FindMultiUserItem(name));
    } else if (list) {
        item = list->FindBuddy(name);
        // The echo and voices names get a second chance: the client checks the name, then the list
        // is searched again. Any other unknown name stays null.
        if (!item && IsEchoOrVoicesName(name)) {
            m_client->CheckUnknownContact(WideToUtf8(name), false, false);
            item = list->FindBuddy(name);
        }
    }
    const std::wstring sender = TrimSpaces(Utf8ToWide(in.packet->senderName));
    // Offline and "authorise" commands skip both the message text and the own account check and go
    // straight to the dispatch account test.
    if (facts.status.code != BUDDY_::kStatusOffline && !authorise) {
        if (const Json::Value& message = command["status_message"]; message.isString() && !message.asString().empty()) {
            std::string text = message.asString();
            facts.status.text = Utf8ToWide(UnescapeJsonString(text));
        }
        // Must come before the dispatch account test, which looks for another name and would log
        // the user's own packet as a failed signature.
        if (HandleOwnAccountUpdate(in, sender, itemName)) {
            return;
        }
    }
    if (!IsFromDispatchAccount(in, sender)) {
        LogToClient(m_client, kLogError, L"Failed to verify signature of status message from %s %s",
                    channelForm ? L"channel" : L"user", name);
        return;
    }
    // Recorded for a verified command even when its item is unknown, hence the place before the
    // null test.
    m_client->SetLastConnectionId(in.reply->GetName());
    facts.featureMask = session::FeatureMaskOf(command["codec"]);
    if (!item) {
        return;
    }
    item->SetProtocolVersion(command["v"].isNumeric() ? session::ClampedInt(command["v"]) : 0);
    item->SetCr(JsonReadUInt(command["cr"], 0));
    if (const Json::Value& key = command["public_key"]; key.isString()) {
        auto rsa = std::make_shared<Crypt::CRsa>();
        // A key that does not load leaves the item's present key alone. The key has to be set
        // before ApplyChannelStatus, because ReleaseHeldCommand at its end asks for it.
        if (rsa->LoadPublicKeyString(key.asString())) {
            item->SetPublicKey(std::move(rsa));
        }
    }
    if (channelForm) {
        ApplyChannelStatus(in, std::static_pointer_cast<BUDDY_::CChannel>(item), facts);
    } else {
        ApplyContactStatus(in, item, facts);
    }
}

// Returns false for another sender, and true when the caller must stop. A packet that this
// client's own key verifies needs no action. One that only the key registered for the user name
// verifies comes from another sign-in, so this client signs out. If neither key fits, the packet
// is dropped all the same.
bool CClientNode::HandleOwnAccountUpdate(const Incoming& in, const std::wstring& sender, const std::string& itemName) {
    const std::string userName = m_client->GetUsername();
    if (!IsEqualNoCase(sender, Utf8ToWide(userName))) {
        return false;
    }
    if (const auto own = m_client->GetRsa(); own && in.packet->VerifySignature(own.get())) {
        return true;
    }
    const auto registered = m_client->GetPublicKey(userName);
    if (registered && in.packet->VerifySignature(registered.get())) {
        m_client->PrepareForcedSignOut();
        LogToClient(m_client, kLogNotice, L"Signing out: kicked by %s from another location", Utf8ToWide(itemName));
    }
    return true;
}

bool CClientNode::IsFromDispatchAccount(const Incoming& in, const std::wstring& sender) const {
    const auto account = m_client->GetDispatchAccount();
    return account && account->HasName(sender) && IsTrustedDispatchAccount(account, *in.packet);
}

void CClientNode::ApplyChannelStatus(const Incoming& in, const std::shared_ptr<BUDDY_::CChannel>& channel,
                                     const StatusFacts& facts) {
    const Json::Value& command = in.command;
    // The old values are copied before the setters run; read later, they would equal the new ones
    // and no change would be seen.
    const CStatusRecord previous = channel->GetStatusInfo();
    const std::string previousLanguage = channel->GetLanguage();
    const int previousUsers = channel->GetUsersOnline();
    const int previousRole = channel->GetRole();
    const int code = facts.status.code;
    channel->SetStatusInfo(facts.status);
    channel->SetFeatureMask(facts.featureMask);
    channel->SetUsersOnline(session::ClampedInt(command["users_online"]));
    // Without an integer here the password flag and the type stay as they are. Bit 0 is the
    // password flag: 5 sets it, 4 clears it.
    if (const Json::Value& options = command["channel_options"]; foundation::IsJsonInteger(options)) {
        const std::int32_t bits = JsonReadInt(options, 0);
        channel->SetHasPassword((bits & 1) != 0);
        channel->SetChannelType(session::ChannelModeOf(bits));
    }
    if (const Json::Value& settings = command["settings"]; settings.isObject()) {
        channel->SetVoiceSettings(JsonReadBool(settings["priorityTalk"], false),
                                  JsonReadUInt(settings["maxVoiceMessageDuration"], 0), CodecParamsOf(settings));
    }
    if (const Json::Value& roleBits = command["role"]; foundation::IsJsonInteger(roleBits)) {
        const std::int32_t bits = JsonReadInt(roleBits, 0);
        const int role = session::ChannelRoleOf(bits);
        // Bit 0 of the role makes this user the named owner. When it is clear, the stored owner
        // name is left alone.
        if (bits & 1) {
            channel->SetOwnerName(Utf8ToWide(m_client->GetUsername()));
        }
        channel->SetRole(role);
        // Admins are requested when a channel that was already online raises the role to 3 or
        // more. A step from 2 to 3 asks; staying at 3 does not, nor does coming online with role
        // 3.
        const bool stayedOnline = code == BUDDY_::kStatusOnline && previous.code == BUDDY_::kStatusOnline;
        if (stayedOnline && role > previousRole && role >= 3 && m_services.requestChannelAdmins) {
            m_services.requestChannelAdmins(channel);
        }
    }
    channel->SetLanguage(TextOr(command["language"], {}));
    if (code == BUDDY_::kStatusOffline) {
        channel->ClearAdmins();
        // Going offline replaces the error text only if the command brings one; any other status
        // clears it.
        if (const Json::Value& error = command["error"]; error.isString()) {
            channel->SetStatusErrorText(error.asString());
            m_client->OnStatusChangeResult(channel, error.asString(), 0);
        }
        if (m_services.killMessageOutFor) {
            m_services.killMessageOutFor(channel);
        }
        if (m_client->IsGatewayMode() && previous.code != BUDDY_::kStatusOffline) {
            m_client->OnContactExtraChanged(channel);
        }
    } else {
        channel->SetStatusErrorText({});
        const auto list = m_client->GetBuddyList();
        // Only the step into online asks for emergencies, so a repeated online status does not ask
        // again.
        const bool cameOnline = code == BUDDY_::kStatusOnline && previous.code != BUDDY_::kStatusOnline;
        if (cameOnline && list && channel->HasName(list->GetEmergencyButtonChannelName()) &&
            m_services.requestChannelEmergencies) {
            m_services.requestChannelEmergencies(channel);
        }
    }
    channel->CancelRequests();
    // An empty list keeps the locations already known.
    if (const auto locations = SortedLocations(command["location"]); !locations.empty()) {
        channel->SetLocations(locations);
        channel->AddLocation(locations.front());
    }
    if (code != BUDDY_::kStatusOffline) {
        ApplyChannelPermissions(command, *channel);
    }
    // Status, user count and language decide here; a new role or permission alone raises no
    // update.
    if (!SameStatus(previous, facts.status) || previousUsers != channel->GetUsersOnline() ||
        previousLanguage != channel->GetLanguage()) {
        m_client->OnContactUpdated(channel);
    }
    channel->SetConnectRequested(false);
    // Comes last, when status, key and permissions are in place, because the held command is
    // handled as if it had just arrived.
    ReleaseHeldCommand(*channel);
}

// A missing "img" keeps the image permission; a missing "allow_text_messages" turns texts off.
void CClientNode::ApplyChannelPermissions(const Json::Value& command, BUDDY_::CChannel& channel) {
    if (const Json::Value& images = command["img"]; foundation::IsNonEmptyJsonText(images)) {
        channel.SetImagePermission(BUDDY_::ImagePermissionOf(images));
    }
    const Json::Value& texts = command["allow_text_messages"];
    // A value that is not a string is treated like a missing one and gives 1.
    channel.SetTextPermission(texts.isString() ? BUDDY_::TextPermissionOf(texts) : 1);
    channel.SetAllowLocations(JsonReadBool(command["allow_locations"], false));
}

void CClientNode::ReleaseHeldCommand(const BUDDY_::CChannel& channel) {
    const int code = channel.GetStatusCode();
    if (code == BUDDY_::kStatusOffline || code == BUDDY_::kStatusOutside || !channel.GetPublicKey()) {
        return;
    }
    std::shared_ptr<CPendingCommand> held;
    {
        // The lock covers just the map and its flag. The block ends before OnCommand, so the
        // replayed command runs without this guard, and it is already erased by then and cannot be
        // replayed twice.
        THREAD_MISC::CGuard guard(m_lock);
        if (const auto found = m_pendingCommands.find(channel.GetKey()); found != m_pendingCommands.end()) {
            held = found->second;
            m_pendingCommands.erase(found);
        }
        // Recomputed even if nothing was found, so that the flag agrees with the map.
        m_hasPending = !m_pendingCommands.empty();
    }
    if (held) {
        OnCommand(held->reply, held->packet, held->command);
    }
}

void CClientNode::ApplyContactStatus(const Incoming& in, const std::shared_ptr<BUDDY_::CBuddy>& contact,
                                     const StatusFacts& facts) {
    const Json::Value& command = in.command;
    const CStatusRecord previous = contact->GetStatusInfo();
    const int previousDevice = contact->GetDevice();
    const int previousPlatform = contact->GetPlatform();
    const int code = facts.status.code;
    contact->SetLanguage(TextOr(command["language"], {}));
    contact->SetStatusInfo(facts.status);
    contact->SetDevice(facts.platform.device);
    contact->SetPlatform(facts.platform.platform);
    contact->SetFeatureMask(facts.featureMask);
    contact->SetRadioGateway(facts.platform.radioGateway);
    // Offline forgets the locations while standby keeps them, though both end the tunnels below.
    if (code == BUDDY_::kStatusOffline) {
        contact->SetLocations({});
    }
    // A status word never reads as 6 or 7, so every code but offline and standby is a present contact.
    if (code != BUDDY_::kStatusOffline && code != BUDDY_::kStatusStandby) {
        contact->ClearStatusExtra();
    }
    if (code == BUDDY_::kStatusOffline || code == BUDDY_::kStatusStandby) {
        if (m_services.cancelOutTunnel) {
            m_services.cancelOutTunnel(contact);
        }
        if (m_services.removeInTunnel) {
            m_services.removeInTunnel(contact);
        }
    }
    if (code != BUDDY_::kStatusOffline) {
        if (const auto locations = SortedLocations(command["location"]); !locations.empty()) {
            contact->SetLocations(locations);
        }
        const Json::Value& images = command["images"];
        // Only a JSON true gives 2; false, a missing member or another type gives 1.
        contact->SetImagePermission(images.isBool() && images.asBool() ? 2 : 1);
    }
    // Set in every case, so a command without "alt_location" replaces the earlier address with an
    // empty one. The reset after a failed parse discards whatever the parser had filled in.
    CNetworkLocation alternative;
    if (const Json::Value& text = command["alt_location"];
        foundation::IsNonEmptyJsonText(text) && !net::ParseNumericLocation(alternative, text.asString())) {
        alternative = CNetworkLocation();
    }
    contact->SetConnectionAddress(alternative);
    contact->SetFeatures(JsonReadUInt(command["f"], 0));
    contact->SetDisabledFeatures(JsonReadUInt(command["df"], 0));
    // Language, locations and features are stored above but do not count as a change here.
    if (!SameStatus(previous, facts.status) || previousDevice != contact->GetDevice() ||
        previousPlatform != contact->GetPlatform()) {
        m_client->OnContactUpdated(contact);
    }
}
