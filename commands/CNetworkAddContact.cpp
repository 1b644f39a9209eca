/*
 * Builds the add request in one of two forms and hands the finished text to the subscribe base,
 * which does the exchange. Both factories start from the same command and name and then add their
 * own fields. The contact list is not touched here.
 */
#include "commands/CNetworkAddContact.h"

#include "foundation/vocabulary/JsonObjectWriter.h"
#include "foundation/vocabulary/TextConvert.h"

namespace {

// Returns the writer rather than its text, so that the factories can still add fields.
foundation::JsonObjectWriter AddBody(const std::wstring& name) {
    foundation::JsonObjectWriter body;
    body.AddText("command", "add_contact").AddText("name", WideToUtf8(name));
    return body;
}

}  // namespace

std::shared_ptr<CNetworkAddContact> CNetworkAddContact::ForContact(CClient* client, const std::wstring& name,
                                                                   const std::wstring& invitation,
                                                                   std::unique_ptr<IConsequence> callback) {
    foundation::JsonObjectWriter body = AddBody(name);
    // An empty invitation leaves the "invite" field out instead of sending it empty.
    if (!invitation.empty()) {
        body.AddText("invite", WideToUtf8(invitation));
    }
    // The constructor is private, which `std::make_shared` cannot reach, hence the plain `new`.
    return std::shared_ptr<CNetworkAddContact>(new CNetworkAddContact(client, body.Text(), std::move(callback)));
}

std::shared_ptr<CNetworkAddContact> CNetworkAddContact::ForChannel(CClient* client, const std::wstring& name,
                                                                   const std::string& passwordHash,
                                                                   std::unique_ptr<IConsequence> callback) {
    foundation::JsonObjectWriter body = AddBody(name);
    if (!passwordHash.empty()) {
        body.AddText("passhash", passwordHash);
    }
    // The "channel" flag is what tells this request from one for a contact; it is sent with or
    // without a password hash.
    return std::shared_ptr<CNetworkAddContact>(
        new CNetworkAddContact(client, body.AddBool("channel", true).Text(), std::move(callback)));
}

CNetworkAddContact::CNetworkAddContact(CClient* client, std::string body, std::unique_ptr<IConsequence> callback)
    : CNetworkSubscribeBase2(client, std::move(body), std::move(callback)) {}
