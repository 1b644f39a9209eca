// The profile of a contact and the information of a channel, as the service's replies carry them: read by a fresh
// contact and a fresh channel. Profiles are asked for again and again, so reading the same one a second time must
// leave the item as the first read did; a channel that hides its picture keeps no picture keys.

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>

#include "contacts/CBuddy.h"
#include "contacts/CChannel.h"
#include "fuzz/support/FuzzProcess.h"
#include "platform/system/Json.h"

namespace {

auto Observed(const BUDDY_::CBuddy& contact) {
    const BUDDY_::CBuddy::ProfileTexts texts = contact.GetProfileTexts();
    return std::tuple(texts.location, texts.website, texts.about, texts.pictureKey, texts.voiceKey, texts.languages,
                      texts.created, texts.reviewed, contact.GetProfileFullName(), contact.GetDisplayName(),
                      contact.GetPictureThumbnailKey(), contact.IsProfileOlderThan(0), contact.IsProfileOlderThan(1));
}

auto Observed(const BUDDY_::CChannel& channel) {
    return std::tuple_cat(
        Observed(static_cast<const BUDDY_::CBuddy&>(channel)),
        std::tuple(channel.GetChannelType(), channel.GetImagePermission(), channel.GetTextPermission(),
                   channel.HasPassword(), channel.IsPremium(), channel.GetAllowLocations(), channel.HidesPicture(),
                   channel.GetAdminInterruptTime(), channel.GetUserInterruptTime(), channel.GetCategories(),
                   channel.GetOwnerUser(), channel.GetPath(), channel.GetPhoneVerification()));
}

template <typename Item>
void CheckReadTwice(Item& item, const Json::Value& profile, const std::string& text) {
    item.ReadProfileJson(profile);
    const auto first = Observed(item);
    item.ReadProfileJson(profile);
    if (Observed(item) != first) {
        fuzz::Fail("a second read of the same profile changed the item", text);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Json::Value profile;
    if (!plat::ParseJson(text, profile, nullptr, plat::JsonSyntax::kStrict)) {
        return 0;
    }
    const auto lock = std::make_shared<THREAD_MISC::CLock>();
    const auto contact = std::make_shared<BUDDY_::CBuddy>(L"anna", lock);
    CheckReadTwice(*contact, profile, text);
    const auto channel = std::make_shared<BUDDY_::CChannel>(L"ops", 1, lock);
    CheckReadTwice(*channel, profile, text);
    if (channel->HidesPicture() &&
        (!channel->GetPictureThumbnailKey().empty() || !channel->GetProfileTexts().pictureKey.empty())) {
        fuzz::Fail("a channel that hides its picture kept a picture key", text);
    }
    return 0;
}
