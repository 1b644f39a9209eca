/*
 * Holds the parsed result of one administrators reply and hands out copies of it. ReadJson
 * replaces the owner and the three name lists under one hold of the mutex, and each getter copies
 * its value under the same mutex, so a reader on another thread never sees a half-written list.
 * The channel is held weakly, so this object does not keep it alive.
 */
#include "contacts/CChannelAdmins.h"

#include "contacts/CChannel.h"
#include "foundation/vocabulary/TextConvert.h"

namespace BUDDY_ {

namespace {

// The string elements of a non-null array, in order.
std::vector<std::wstring> Texts(const Json::Value& array) {
    std::vector<std::wstring> texts;
    if (!array.isArray()) {
        return texts;
    }
    for (const Json::Value& element : array) {
        if (element.isString()) {
            texts.push_back(Utf8ToWide(element.asString()));
        }
    }
    return texts;
}

// Here the names sit inside objects, under "n": [{"n":"ann"}, "bob", {"n":5}] gives only "ann".
// The isObject test must come first, because indexing a string or number throws.
std::vector<std::wstring> FreeSubscriptions(const Json::Value& array) {
    std::vector<std::wstring> names;
    if (!array.isArray()) {
        return names;
    }
    for (const Json::Value& element : array) {
        if (element.isObject() && element["n"].isString()) {
            names.push_back(Utf8ToWide(element["n"].asString()));
        }
    }
    return names;
}

}  // namespace

CChannelAdmins::CChannelAdmins(std::weak_ptr<CChannel> channel) : m_channel(std::move(channel)) {}

void CChannelAdmins::ReadJson(const Json::Value& reply) {
    // Indexing a value that is not an object throws, so anything else reads as an empty object.
    const Json::Value object = reply.isObject() ? reply : Json::Value(Json::objectValue);
    // A reference into the local `object`, which therefore has to outlive the parsing below.
    const Json::Value& owner = object["owner"];
    std::lock_guard lock(m_mutex);
    m_owner = owner.isString() ? Utf8ToWide(owner.asString()) : std::wstring();
    m_administrators = Texts(object["admin"]);
    m_moderators = Texts(object["moderator"]);
    m_freeSubscriptions = FreeSubscriptions(object["free_subscriptions"]);
}

std::shared_ptr<CChannel> CChannelAdmins::GetChannel() const {
    // Null once the channel is gone, so callers must test the result.
    return m_channel.lock();
}

std::vector<std::wstring> CChannelAdmins::GetAdministrators() const {
    std::lock_guard lock(m_mutex);
    return m_administrators;
}

std::vector<std::wstring> CChannelAdmins::GetModerators() const {
    std::lock_guard lock(m_mutex);
    return m_moderators;
}

std::vector<std::wstring> CChannelAdmins::GetFreeSubscriptions() const {
    std::lock_guard lock(m_mutex);
    return m_freeSubscriptions;
}

std::wstring CChannelAdmins::GetOwner() const {
    std::lock_guard lock(m_mutex);
    return m_owner;
}

}  // namespace BUDDY_
