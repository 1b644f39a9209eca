/*
 * Builds a set of local servers from one JSON text and keeps them together for a test. Create
 * reads the text twice, as the configuration and as loose options, and the constructor does the
 * rest in a fixed order. The supernode comes first, then the helpers that are given its host, then
 * the login server, whose logon script has to name the supernode's address. Load servers come last
 * and add their addresses to that script before it is set. The remaining methods act on the
 * running service: they sign a user out, push a command, end a pipe or change how sign-ins are
 * answered.
 */
#include "tests/support/service/LocalService.h"

#include <iterator>

#include "foundation/CSettingsTextWriter.h"
#include "foundation/NetworkAddressText.h"
#include "net/CRsa.h"
#include "platform/system/InputFileStream.h"
#include "platform/system/Json.h"

namespace test {
namespace {

// The key of the other sign-in a kick stands for.
constexpr int kKickKeyBits = 512;

// These readers fall back instead of failing: a missing member, or one of another type, gives
// `otherwise`. JsonCpp answers a const lookup in a null value with null, so a whole section left
// out, such as "logon", reads as all defaults.
std::string TextOf(const Json::Value& value, const char* key, const std::string& otherwise = {}) {
    return value[key].isString() ? value[key].asString() : otherwise;
}

int IntOf(const Json::Value& value, const char* key, int otherwise) {
    return value[key].isInt() ? value[key].asInt() : otherwise;
}

bool BoolOf(const Json::Value& value, const char* key, bool otherwise) {
    return value[key].isBool() ? value[key].asBool() : otherwise;
}

// Keeps 1 to 65535 and turns anything else into 0, which takes a free port: 65535 stays, while
// 70000, -1 and the text "80" all become 0.
std::uint16_t PortOf(const Json::Value& value, const char* key) {
    const int port = IntOf(value, key, 0);
    return port > 0 && port < 65536 ? static_cast<std::uint16_t>(port) : 0;
}

// "v", "rsa" and "logon_status" fall back to what LogonScript itself starts with, so those
// defaults are kept in one place. Entries of "servers" that are not text are skipped and the
// others keep their order.
LocalLoginServer::LogonScript ReadScript(const Json::Value& logon, const std::string& supernode) {
    LocalLoginServer::LogonScript script;
    script.initError = TextOf(logon, "init_error");
    script.initDelayMs = IntOf(logon, "init_delay_ms", 0);
    script.v = IntOf(logon, "v", script.v);
    script.rsa = IntOf(logon, "rsa", script.rsa);
    script.tls = BoolOf(logon, "tls", false);
    script.logonStatus = TextOf(logon, "logon_status", script.logonStatus);
    script.logonError = TextOf(logon, "logon_error");
    script.sendBuddyList = BoolOf(logon, "buddy_list", true);
    for (const Json::Value& server : logon["servers"]) {
        if (server.isString()) {
            script.servers.push_back(server.asString());
        }
    }
    script.supernodes = {supernode};
    return script;
}

// How a load server answers the commands its entry names.
void ReadAnswers(LocalLoginServer& server, const Json::Value& answers) {
    // getMemberNames takes only an object or null, so an entry such as a bare string has to be
    // turned away first.
    if (!answers.isObject()) {
        return;
    }
    using Answer = LocalLoginServer::CommandAnswer;
    for (const std::string& command : answers.getMemberNames()) {
        const Json::Value& answer = answers[command];
        // A value that is neither an object nor one of the two words scripts nothing, and the
        // command stays as it was.
        if (answer.isObject()) {
            server.AnswerCommand(command, Answer::Reply, CSettingsTextWriter::Compact(answer));
        } else if (answer == "refuse") {
            server.AnswerCommand(command, Answer::Refuse);
        } else if (answer == "silence") {
            server.AnswerCommand(command, Answer::Silence);
        }
    }
}

}  // namespace

// The stream buffer is copied character by character, so the blanks and newlines of a PEM file are
// kept, which formatted reading would skip.
std::string ReadTextFile(const std::string& path) {
    plat::InputFileStream file(path);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::unique_ptr<LocalService> LocalService::Create(const std::string& json) {
    Json::Value options;
    auto config = ServiceConfig::Parse(json);
    if (!config || !plat::ParseJson(json, options)) {
        return nullptr;
    }
    return std::make_unique<LocalService>(std::move(*config), options);
}

LocalService::LocalService(ServiceConfig config, const Json::Value& options) : m_config(std::move(config)) {
    const std::string certificate = ReadTextFile(TextOf(options, "certificate_file"));
    const std::string key = ReadTextFile(TextOf(options, "private_key_file"));
    // Both halves are needed: with only one file readable, the login server gets no identity.
    if (!certificate.empty() && !key.empty()) {
        m_identity = HostIdentity{certificate, key};
    }
    m_supernode = std::make_unique<LocalSupernode>(PortOf(options, "supernode_port"));
    m_supernode->Host().SetBodyKey(m_config.KeyOf(m_config.DispatchAccount()));
    m_commands = std::make_unique<SupernodeCommands>(m_supernode->Host(), m_config);
    m_subscriptions = std::make_unique<SubscriptionCommands>(m_supernode->Host(), m_config);
    m_presence = std::make_unique<PresenceRelay>(*m_supernode, m_config);
    m_emergencies = std::make_unique<RunningEmergencies>(m_supernode->Host(), m_config);
    m_adHocs = std::make_unique<AdHocCommands>(*m_supernode, m_config);
    m_pictures = std::make_unique<PictureServer>(m_config);
    m_pictures->AssignIds();
    m_pictures->ServeOn(m_supernode->Host());
    m_login = std::make_unique<LocalLoginServer>(m_config, m_identity ? &*m_identity : nullptr,
                                                 PortOf(options, "login_port"));
    // The login server plays the profiles service too, for a client whose configuration names it so; it knows no
    // profile.
    m_login->AnswerCommand("get_metadata", LocalLoginServer::CommandAnswer::Reply, R"({"status":"success"})");
    const Json::Value& logon = options["logon"];
    m_login->StaySilent(BoolOf(logon, "silent", false));
    // With "supernode_port" 0 the port is known only once the supernode exists, so its address is
    // read here and not taken from the options.
    LocalLoginServer::LogonScript script = ReadScript(logon, FormatAddress(m_supernode->TcpAddress(), 0, false, true));
    // Has to run before the script is moved into the login server, since it appends to the
    // script's own list.
    AddLoadServers(options["load_servers"], script.servers);
    m_login->SetLogonScript(std::move(script));
}

// The first entry is the login server's own; every further one is a server of its own, or a port that refuses
// connections, handed out after the others.
void LocalService::AddLoadServers(const Json::Value& entries, std::vector<std::string>& handedOut) {
    // Anything but an array adds nothing. With three entries, an object, an object and
    // "unreachable", the first scripts m_login, the second starts a server and the third a
    // refusing port, so `handedOut` grows by two.
    for (Json::ArrayIndex index = 0; entries.isArray() && index < entries.size(); ++index) {
        const Json::Value& entry = entries[index];
        if (index == 0) {
            ReadAnswers(*m_login, entry);
        } else if (entry == "unreachable") {
            const auto& port = m_unreachable.emplace_back(std::make_unique<RefusingPort>());
            handedOut.push_back(FormatAddress(port->Address(), 0, false, true));
        } else {
            const auto& server = m_loadServers.emplace_back(std::make_unique<LocalLoginServer>(m_config));
            handedOut.push_back(FormatAddress(server->TcpAddress(), 0, false, true));
            ReadAnswers(*server, entry);
        }
    }
}

// What another sign-in of the account does: it registers a key of its own at the logon and has the supernode push
// its kick message, signed with that key.
bool LocalService::Kick(const std::string& user) {
    constexpr std::string_view kKickMessage = R"({"command":"status_update","status":"online"})";
    auto key = std::make_shared<Crypt::CRsa>();
    // Failing here leaves the account's registered key as it was; a false from the push below
    // comes after the new key has replaced it.
    if (!key->GenerateKey(kKickKeyBits)) {
        return false;
    }
    m_config.RegisterKey(user, key->ExportPublicKey(true));
    return m_commands->Kick(user, std::string(kKickMessage), key->Sign(kKickMessage.data(), kKickMessage.size()));
}

// The command is noted before it is pushed, and stays noted when the user cannot be reached and
// the cid comes back empty.
std::string LocalService::PushEmergencyCommand(const std::string& user, const std::string& body) {
    m_emergencies->Note(body);
    const std::string& dispatch = m_config.DispatchAccount();
    return m_supernode->PushToUser(user, {body, dispatch, m_config.KeyOf(dispatch)});
}

bool LocalService::DropPipe(const std::string& user) {
    return m_supernode->CloseUsersPipe(user);
}

void LocalService::RefuseSubscriptions(const std::string& error) {
    // With an empty `error` the untouched default answer is set, which replaces an earlier
    // refusal.
    SupernodeCommands::SubscribeAnswer answer;
    if (!error.empty()) {
        answer.status = "error";
        answer.error = error;
    }
    m_commands->SetSubscribeAnswer(answer);
}

}  // namespace test
