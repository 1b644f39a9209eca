/*
 * Answers the sign-in, key and token requests of clients from the configured accounts and a script
 * the tests can change at run time. A sign-in takes two steps: the first hands out a cookie, and
 * the second proves the password against it, checks any two-factor code and registers the client's
 * public key. Handlers take what they need of the shared state under the mutex, build a JSON body
 * and send it through Reply, which signs it with the server's own key. Requests come from the
 * host, which also keeps the record that LogonRequests reads.
 */
#include "tests/support/service/LocalLoginServer.h"

#include <openssl/rand.h>

#include <chrono>
#include <thread>

#include "foundation/CSettingsTextWriter.h"
#include "foundation/HexMd5.h"
#include "foundation/NetworkAddressText.h"
#include "foundation/vocabulary/CaseFold.h"
#include "foundation/vocabulary/JsonObjectWriter.h"
#include "platform/kernel/Clock.h"
#include "tests/support/service/ServiceEnvelopes.h"

namespace test {
namespace {

// The service's time in whole seconds, on the clock the process runs on: a test's virtual clock makes the clients'
// server-time offsets the same for every client, wherever in a real second each signed in.
std::int64_t ServerTime() {
    // Integer division drops the fraction, so 2999 ms is second 2.
    return plat::GetClock().UnixMs() / 1000;
}

std::string TextOf(const Json::Value& body, const char* key) {
    // A missing member and one that is not text both read as empty, so handlers need not tell them
    // apart.
    return body[key].isString() ? body[key].asString() : std::string();
}

std::string KeyReply(const std::string& key) {
    // An empty key is how the caller says that none was found.
    if (key.empty()) {
        return foundation::JsonObjectWriter().AddText("error", "not found").Text();
    }
    return foundation::JsonObjectWriter().AddText("status", "success").AddText("public_key", key).Text();
}

std::string NewCookie() {
    unsigned char bytes[16] = {};
    RAND_bytes(bytes, sizeof bytes);
    return foundation::HexEncode(bytes, sizeof bytes);
}

std::string Md5Of(const std::string& text) {
    return Md5Hex(text.data(), text.size());
}

// A request that came enciphered came on a plain connection: its answer goes enciphered for the key it carried.
std::shared_ptr<Crypt::CRsa> ReplyKeyOf(const ServiceMessage& message, const Json::Value& body) {
    // Null makes Reply send the answer unenciphered. That is also the outcome when the carried key
    // does not load.
    if (!message.enciphered || !body["public_key"].isString()) {
        return nullptr;
    }
    auto key = std::make_shared<Crypt::CRsa>();
    return key->LoadPublicKeyString(body["public_key"].asString()) ? key : nullptr;
}

std::string TextArray(const std::vector<std::string>& texts) {
    Json::Value array(Json::arrayValue);
    for (const std::string& text : texts) {
        array.append(text);
    }
    return CSettingsTextWriter::Compact(array);
}

std::string BuddyListOf(const ServiceConfig::Account& account) {
    Json::Value list(Json::arrayValue);
    for (const std::string& contact : account.contacts) {
        Json::Value entry;
        entry["name"] = contact;
        list.append(entry);
    }
    for (const std::string& channel : account.channels) {
        // Contacts and channels share one list, and only the "channel" member sets a channel
        // apart.
        Json::Value entry;
        entry["name"] = channel;
        entry["channel"] = true;
        list.append(entry);
    }
    Json::Value root;
    root["contact_list"] = list;
    // The members from here on are left out when they do not apply, so an account with none of
    // them yields just "contact_list".
    if (account.manager) {
        root["manager"] = true;
    }
    if (account.gateway) {
        root["gateway"] = true;
    }
    if (!account.emergencyChannel.empty()) {
        root["settings"]["emergencyButtonChannelName"] = account.emergencyChannel;
    }
    return CSettingsTextWriter::Compact(root);
}

}  // namespace

LocalLoginServer::LocalLoginServer(const ServiceConfig& config, const HostIdentity* identity, std::uint16_t port)
    : m_config(config), m_ownKey(config.LoginKey()), m_host(identity, INADDR_LOOPBACK, port) {
    m_host.OnCommand("get_public_key", [this](const ServiceMessage& message) { OnGetPublicKey(message); });
    m_host.OnCommand("verify_token", [this](const ServiceMessage& message) { OnVerifyToken(message); });
    m_host.OnCommand("logon_init", [this](const ServiceMessage& message) { OnLogonInit(message); });
    m_host.OnCommand("logon", [this](const ServiceMessage& message) { OnLogon(message); });
    // The key that signs the replies also opens the enciphered requests.
    m_host.SetBodyKey(m_ownKey);
}

void LocalLoginServer::SetLogonScript(LogonScript script) {
    std::lock_guard lock(m_mutex);
    m_script = std::move(script);
}

LocalLoginServer::LogonScript LocalLoginServer::Script() const {
    // Returns a copy, so a handler works with one consistent script while a test sets another, and
    // can pause without holding the lock.
    std::lock_guard lock(m_mutex);
    return m_script;
}

std::vector<ServiceMessage> LocalLoginServer::LogonRequests() const {
    std::vector<ServiceMessage> requests;
    for (const ServiceMessage& message : m_host.Received()) {
        const std::string command = CommandOf(message);
        if (command == "logon_init" || command == "logon") {
            requests.push_back(message);
        }
    }
    return requests;
}

void LocalLoginServer::OnLogonInit(const ServiceMessage& message) {
    const LogonScript script = Script();
    // This pauses for real time, whereas ServerTime follows the process clock, so a virtual clock
    // does not shorten it.
    std::this_thread::sleep_for(std::chrono::milliseconds(script.initDelayMs));
    const Json::Value body = BodyOf(message);
    foundation::JsonObjectWriter reply;
    if (!script.initError.empty()) {
        reply.AddText("error", script.initError);
    } else {
        const std::string cookie = NewCookie();
        {
            std::lock_guard lock(m_mutex);
            // Cookies add up for a name instead of replacing each other, so two clients of one
            // account can both be between the steps. An unknown name gets one too and is refused
            // only at the logon.
            m_cookies.emplace(TextOf(body, "username"), cookie);
        }
        reply.AddText("logon_cookie", cookie);
    }
    // These members go out with a refusal as well.
    reply.AddInteger("v", script.v).AddInteger("rsa", script.rsa).AddBool("tls", script.tls);
    Reply(message, reply.Text(), ReplyKeyOf(message, body));
}

void LocalLoginServer::OnLogon(const ServiceMessage& message) {
    const LogonScript script = Script();
    {
        std::lock_guard lock(m_mutex);
        // Counts down in the shared script, because the copy above would lose the change. With 2
        // set, two logons are cut off and the third is answered.
        if (m_script.dropLogons > 0) {
            --m_script.dropLogons;
            m_host.Close(message.connection);
            return;
        }
    }
    const Json::Value body = BodyOf(message);
    const auto account = m_config.FindAccount(message.userName);
    bool proven = false;
    if (account) {
        std::lock_guard lock(m_mutex);
        // The cookies were filed under the "username" of the first request's body, so the logon's
        // envelope must carry the same name to find them.
        const auto [first, last] = m_cookies.equal_range(message.userName);
        for (auto it = first; it != last && !proven; ++it) {
            // The password's hash is 32 hex digits and the cookie, from 16 random bytes, another
            // 32, so the outer hash covers 64 characters. A match with one of the user's cookies
            // is enough.
            proven = TextOf(body, "passhash") == Md5Of(Md5Of(account->password) + it->second);
        }
    }
    foundation::JsonObjectWriter reply;
    // The code is looked at only after the password has matched, so a wrong password gives the
    // same error with or without a code.
    const std::string code = proven ? TextOf(body, "2fa_code") : std::string();
    if (!proven) {
        reply.AddText("error", account ? "invalid password" : "invalid username");
    } else if (!account->twoFactorCode.empty() && code != account->twoFactorCode) {
        // A logon without a code is told that one is needed, and one with a wrong code that it is
        // invalid. The client then repeats the logon with the code.
        reply.AddText("error", code.empty() ? "2fa" : "invalid code");
    } else if (!IsEqualNoCaseA(script.logonStatus, "logged on")) {
        // A scripted status other than "logged on", compared without regard to case, ends the
        // sign-in here: no key is registered and no server lists are sent.
        reply.AddText("status", script.logonStatus);
        if (!script.logonError.empty()) {
            reply.AddText("error", script.logonError);
        }
    } else {
        // Registered before the reply goes out, so that once the client knows it is signed in, a
        // request for its key already finds the new one.
        m_config.RegisterKey(message.userName, TextOf(body, "public_key"));
        reply.AddText("status", script.logonStatus)
            .AddInteger("timestamp", ServerTime())
            .AddRaw("servers", TextArray(script.servers))
            .AddRaw("supernodes", TextArray(script.supernodes))
            .AddText("location", "127.0.0.1");
        if (script.sendBuddyList) {
            // The list travels as text inside the reply, so the client has to parse it a second
            // time, unlike the server arrays, which are added as raw JSON.
            reply.AddText("buddy_list", BuddyListOf(*account));
        }
    }
    Reply(message, reply.Text(), ReplyKeyOf(message, body));
}

CNetworkLocation LocalLoginServer::Location() const {
    return TcpLocationOf(m_host.TcpAddress(), 0);
}

void LocalLoginServer::RefuseTokens(const std::string& error) {
    std::lock_guard lock(m_mutex);
    m_tokenError = error;
}

void LocalLoginServer::StaySilent(bool on) {
    m_silent = on;
}

std::vector<LocalLoginServer::TokenRecord> LocalLoginServer::Tokens() const {
    std::lock_guard lock(m_mutex);
    return m_tokens;
}

void LocalLoginServer::OnGetPublicKey(const ServiceMessage& message) {
    const Json::Value body = BodyOf(message);
    std::string key;
    if (body.isMember("ip")) {
        // The "ip" must equal this server's address in exactly the text form FormatAddress gives
        // here. Another address leaves the key empty and so gets "not found".
        const bool own = TextOf(body, "ip") == FormatAddress(m_host.TcpAddress(), 0, false, true);
        key = own ? m_ownKey->ExportPublicKey(true) : std::string();
    } else if (body.isMember("username")) {
        key = m_config.PublicKeyText(TextOf(body, "username"));
    } else {
        key = m_ownKey->ExportPublicKey(true);
    }
    // No receiver is given, so the key goes out unenciphered even when the request came
    // enciphered.
    Reply(message, KeyReply(key), nullptr);
}

void LocalLoginServer::OnVerifyToken(const ServiceMessage& message) {
    const Json::Value body = BodyOf(message);
    std::string error;
    {
        std::lock_guard lock(m_mutex);
        // Recorded before the answer is chosen, so a refused token, or one met with silence, still
        // shows up in Tokens.
        m_tokens.push_back({TextOf(body, "username"), TextOf(body, "network"), TextOf(body, "token"),
                            TextOf(body, "signature"), message.body});
        error = m_tokenError;
    }
    foundation::JsonObjectWriter reply;
    // The receiver's key is looked up by the envelope's user name, while the record above holds
    // the name from the body.
    Reply(message, (error.empty() ? reply.AddText("status", "success") : reply.AddText("error", error)).Text(),
          m_config.KeyOf(message.userName));
}

void LocalLoginServer::Reply(const ServiceMessage& request, const std::string& body,
                             const std::shared_ptr<Crypt::CRsa>& receiver, const std::string& contentType) {
    // Silence holds back only the answer. The handlers have done their work by now, so cookies,
    // tokens and registered keys are kept all the same.
    if (m_silent) {
        return;
    }
    const ReplySigning signing{"", m_config.Network(), m_ownKey, receiver, contentType};
    // The envelope repeats the request's cid and rid, which tie the answer to its request.
    m_host.Answer(request, ReplyEnvelope(body, request.cid, request.rid, signing));
}

}  // namespace test
