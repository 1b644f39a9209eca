#include "contacts/CCrosslinkManager.h"

#include "contacts/CrosslinkInfo.h"
#include "foundation/vocabulary/TextConvert.h"

namespace {

// The member as wide text when it is a string; empty otherwise.
std::wstring WideMember(const Json::Value& object, const char* name) {
    const Json::Value& value = object[name];
    return value.isString() ? Utf8ToWide(value.asString()) : std::wstring();
}

void ReadSharedChannels(const Json::Value& channels, CrosslinkInfo& link) {
    if (!channels.isArray()) {
        return;
    }
    for (const Json::Value& channel : channels) {
        if (!channel.isObject()) {
            continue;
        }
        std::wstring name = WideMember(channel, "name");
        std::wstring text = channel["value"].isString() ? WideMember(channel, "value") : name;
        if (!name.empty() && !text.empty()) {
            link.sharedChannels.emplace_back(std::move(name), std::move(text));
        }
    }
}

std::shared_ptr<CrosslinkInfo> ReadLink(const Json::Value& object) {
    auto link = std::make_shared<CrosslinkInfo>();
    if (object["id"].isString()) {
        link->id = object["id"].asString();
    }
    const Json::Value& params = object["params"];
    if (!params.isObject()) {
        return link;
    }
    ReadSharedChannels(params["channels"], *link);
    link->network = WideMember(params, "network");
    link->companyName = WideMember(params, "company_name");
    if (link->companyName.empty()) {
        link->companyName = Utf8ToWide(link->id);
    }
    link->companyAddress = WideMember(params, "company_address");
    link->companyContactPerson = WideMember(params, "company_contact_person");
    link->companyContactEmail = WideMember(params, "company_contact_email");
    link->companyContactPhone = WideMember(params, "company_contact_phone");
    link->companyLogo = WideMember(params, "company_logo");
    link->privateMessage = WideMember(params, "privateMessage");
    return link;
}

}  // namespace

void CCrosslinkManager::ReadJson(const Json::Value& links) {
    auto list = std::make_shared<Links>();
    if (links.isArray()) {
        for (const Json::Value& element : links) {
            if (element.isObject()) {
                list->push_back(ReadLink(element));
            }
        }
    }
    THREAD_MISC::CGuard guard(m_lock);
    m_links = std::move(list);
}

std::shared_ptr<const CCrosslinkManager::Links> CCrosslinkManager::GetList() const {
    THREAD_MISC::CGuard guard(m_lock);
    return m_links;
}

std::shared_ptr<CrosslinkInfo> CCrosslinkManager::FindById(std::string_view id) const {
    const auto links = GetList();
    if (!links) {
        return nullptr;
    }
    for (const auto& link : *links) {
        if (link->id == id) {
            return link;
        }
    }
    return nullptr;
}
