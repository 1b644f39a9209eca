/*
 * Carries the channel-only state between JSON and the model: ReadJsonExtra and WriteJsonExtra
 * handle the entry in the contact list, ReadProfileJson handles the channel's profile. The first
 * two are mirror images, so a member name or a mode changed in one has to change in the other.
 * Stored passwords pass through a purpose string built from the channel's key, which must be the
 * same when protecting and when opening. The model lock covers the direct field changes of all
 * three.
 */
#include "contacts/CBuddyList.h"
#include "contacts/CChannel.h"
#include "contacts/CCrosslinkManager.h"
#include "contacts/ChannelPermissions.h"
#include "contacts/CrosslinkInfo.h"
#include "contacts/JsonValues.h"
#include "foundation/JsonRead.h"
#include "foundation/StoredPassword.h"
#include "foundation/vocabulary/AsciiText.h"
#include "foundation/vocabulary/CaseFold.h"
#include "foundation/vocabulary/JsonEscape.h"
#include "foundation/vocabulary/JsonObjectWriter.h"
#include "foundation/vocabulary/TextConvert.h"

// The channel's members of the list text and the channel-information reader.

namespace BUDDY_ {

namespace {

constexpr int kDefaultAdminInterruptTime = 20;
constexpr int kDefaultUserInterruptTime = 60;

// The secured password is kept in the cache file only in its protected form, bound to its channel, so that it
// never stands there in the clear and a value copied into another channel's entry does not open there.
std::string SecuredPasswordPurpose(const std::string& channelKey) {
    return foundation::StoredPasswordPurpose("secured_password", channelKey);
}

// A protected value opens to the password; a plain one (from the service, or written before protection) is taken
// as it stands.
std::string ReadSecuredPassword(const std::string& stored, const std::string& channelKey) {
    std::string password;
    foundation::ReadStoredPassword(stored, SecuredPasswordPurpose(channelKey), &password);
    return password;
}

// Anything but the two known words, including a missing or non-string member, ends as type 0.
int ChannelTypeOf(const Json::Value& type) {
    const std::wstring text = UnescapedWideText(type);
    if (text == L"protected") {
        return 2;
    }
    return text == L"broadcast" ? 1 : 0;
}

// Ranks how much verification is asked for: 2 for "always", 1 for "speak", 0 for any other text or
// a value that is not a string.
int PhoneVerificationOf(const Json::Value& value) {
    const std::string text = value.isString() ? value.asString() : std::string();
    if (text == "always") {
        return 2;
    }
    return text == "speak" ? 1 : 0;
}

// Each text becomes a JSON element of its own, because the array built from them is added to the
// entry raw, with no further escaping.
std::vector<std::string> JsonTexts(const std::vector<std::string>& texts) {
    std::vector<std::string> elements;
    for (const std::string& text : texts) {
        elements.push_back(JsonText(text));
    }
    return elements;
}

}  // namespace

void CChannel::ReadJsonExtra(bool full, const Json::Value& entry, bool notVersioned) {
    // Taken before the model lock: the list's lock comes first.
    const auto owner = GetOwner();
    // The crosslinks are looked up by id in this manager. Without an owning list it is null, and
    // then no shared link is read and a "crosslink" member resets the link to null.
    const auto links = owner ? owner->GetCrosslinkManager() : nullptr;
    const std::string key = GetKey();
    THREAD_MISC::CGuard guard(GetModelLock());
    // A full read starts from defaults, so that a member absent from the entry does not leave its
    // former value behind. The connected state and the local mutes are not reset here: they change
    // only when the entry has them.
    if (full) {
        m_passwordHash.clear();
        m_securedPassword.clear();
        m_imagesDisabled = false;
        m_settingsFlags = 0;
        m_sharedWith.clear();
        SetCrosslink({});
    }
    // Both "TRUE" as text and true as a boolean are accepted. With any other type, or no member,
    // m_connected stays as it was.
    if (const Json::Value& connected = entry["connected"]; connected.isString()) {
        m_connected = foundation::EqualsAsciiNoCase(connected.asString(), "true");
    } else if (connected.isBool()) {
        m_connected = connected.asBool();
    }
    // The member is stored in the positive sense and the field in the negative one: "images":
    // false sets m_imagesDisabled, and a missing member leaves images enabled.
    m_imagesDisabled = !JsonReadBool(entry["images"], true);
    const Json::Value& passhash = entry["passhash"];
    // The meaning of "passhash" depends on the format. In an unversioned entry it holds the
    // secured password; otherwise it holds the password hash and the secured password has its own
    // member. WriteJsonExtra makes the same choice through protocol1Mode.
    if (notVersioned) {
        if (passhash.isString()) {
            m_securedPassword = ReadSecuredPassword(passhash.asString(), key);
        }
    } else {
        if (const Json::Value& secured = entry["secured_password"]; secured.isString()) {
            m_securedPassword = ReadSecuredPassword(secured.asString(), key);
        }
        if (passhash.isString()) {
            m_passwordHash = passhash.asString();
        }
    }
    // Only the cache writes these, from names the parser has decoded already: no second unescaping.
    if (const Json::Value& muted = entry["mcu"]; !muted.isNull()) {
        // A present member replaces the whole set rather than adding to it. The names are
        // case-folded on the way in, so two spellings that differ only in case become one entry.
        m_mutedLocally.Clear();
        for (const std::wstring& name : WideTexts(muted)) {
            m_mutedLocally.Add(foundation::FoldCase(name));
        }
    }
    if (const Json::Value& shared = entry["shared_with"]; shared.isArray() && links) {
        for (const Json::Value& id : shared) {
            // Ids that the manager does not know are dropped. FindById takes the manager's lock
            // while the model lock is held, so code holding the manager's lock must not go on to
            // take a model lock.
            if (auto link = id.isString() ? links->FindById(id.asString()) : nullptr) {
                m_sharedWith.push_back(std::move(link));
            }
        }
    }
    // A string that matches no known link clears the crosslink, while a missing member leaves it
    // alone.
    if (const Json::Value& link = entry["crosslink"]; link.isString()) {
        SetCrosslink(links ? links->FindById(link.asString()) : nullptr);
    }
}

void CChannel::WriteJsonExtra(foundation::JsonObjectWriter& entry, bool cacheMode, bool protocol1Mode) const {
    THREAD_MISC::CGuard guard(GetModelLock());
    entry.AddBool("channel", true);
    entry.AddBool("connected", m_connected);
    if (m_imagesDisabled) {
        entry.AddBool("images", false);
    }
    // Only the cache form is protected; the other form carries the password as it is held in
    // memory. The purpose uses the same key that ReadJsonExtra uses to open the value.
    const std::string secured =
        cacheMode ? foundation::ProtectStoredPassword(m_securedPassword, SecuredPasswordPurpose(GetKey()))
                  : m_securedPassword;
    if (protocol1Mode) {
        if (!secured.empty()) {
            entry.AddText("passhash", secured);
        }
    } else {
        if (!m_passwordHash.empty()) {
            entry.AddText("passhash", m_passwordHash);
        }
        if (!secured.empty()) {
            entry.AddText("secured_password", secured);
        }
    }
    // What follows is local state that belongs in the cache file alone, so the other form ends
    // here.
    if (!cacheMode) {
        return;
    }
    std::set<std::wstring> muted;
    if (m_mutedLocally.CopyTo(muted) > 0) {
        std::vector<std::string> names;
        for (const std::wstring& name : muted) {
            names.push_back(WideToUtf8(name));
        }
        entry.AddRaw("mcu", JsonArray(JsonTexts(names)));
    }
    // The crosslink is held weakly, so a link that no longer exists is simply not written.
    if (const auto link = CrosslinkLocked().lock()) {
        entry.AddText("crosslink", link->id);
    }
    if (!m_sharedWith.empty()) {
        std::vector<std::string> ids;
        for (const auto& link : m_sharedWith) {
            ids.push_back(link->id);
        }
        entry.AddRaw("shared_with", JsonArray(JsonTexts(ids)));
    }
}

// The base class reads its part first, then the channel's members are laid over it. Flags that are
// missing turn false and the interrupt times fall back to 20 and 60, so a sparse profile resets
// them; the owner's name and the path are kept unless the profile has them as strings.
void CChannel::ReadProfileJson(const Json::Value& profile) {
    CBuddy::ReadProfileJson(profile);
    const auto flag = [&profile](const char* name) { return JsonReadBool(MemberOf(profile, name), false); };
    SetChannelType(ChannelTypeOf(MemberOf(profile, "type")));
    SetImagePermission(ImagePermissionOf(MemberOf(profile, "img")));
    SetTextPermission(TextPermissionOf(MemberOf(profile, "allow_text_messages")));
    THREAD_MISC::CGuard guard(GetModelLock());
    m_options.isExplicit = flag("explicit");
    m_hasPassword = flag("has_password");
    m_options.promote = flag("promote");
    m_options.requireVerifiedEmail = flag("require_verified_email");
    m_options.allowTalkingToAdmins = flag("allow_talking_to_admins");
    m_options.premium = flag("premium");
    m_options.allowLocations = flag("allow_locations");
    m_options.noReputation = flag("no_rep");
    m_options.allowAnonymousListeners = flag("allow_anonymous_listeners");
    m_options.cloudHistory = flag("cloud_history");
    m_adminInterruptTime = JsonReadInt(MemberOf(profile, "admin_interrupt_time"), kDefaultAdminInterruptTime);
    m_userInterruptTime = JsonReadInt(MemberOf(profile, "user_interrupt_time"), kDefaultUserInterruptTime);
    const std::vector<std::wstring> categories = WideTexts(MemberOf(profile, "categories"));
    m_categories = {categories.begin(), categories.end()};
    if (const Json::Value& user = MemberOf(profile, "user"); user.isString()) {
        std::string text = user.asString();
        m_ownerUser = Utf8ToWide(UnescapeJsonString(text));
    }
    m_options.hidePicture = flag("hide_picture");
    // Has to follow the base class's reading and the flag itself, so that a hidden picture leaves
    // no picture keys set on the channel. The model lock is already held here.
    if (m_options.hidePicture) {
        ClearPictureKeysLocked();
    }
    if (const Json::Value& path = MemberOf(profile, "path"); path.isString()) {
        std::string text = path.asString();
        m_path = UnescapeJsonString(text);
    }
    m_phoneVerification = PhoneVerificationOf(MemberOf(profile, "require_verified_phone"));
}

}  // namespace BUDDY_
