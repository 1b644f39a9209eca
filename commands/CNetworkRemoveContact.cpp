/*
 * Builds the "remove_contact" request as JSON with the name in UTF-8 and hands it to the base
 * command, which does the sending and reply handling.
 */
#include "commands/CNetworkRemoveContact.h"

#include "foundation/vocabulary/JsonObjectWriter.h"
#include "foundation/vocabulary/TextConvert.h"

namespace {

std::string RemoveBody(bool channel, const std::wstring& name) {
    foundation::JsonObjectWriter body;
    body.AddText("command", "remove_contact").AddText("name", WideToUtf8(name));
    // The "channel" member is written only for a channel; for a contact it is absent rather than
    // false.
    if (channel) {
        body.AddBool("channel", true);
    }
    return body.Text();
}

}  // namespace

CNetworkRemoveContact::CNetworkRemoveContact(CClient* client, bool channel, const std::wstring& name,
                                             std::unique_ptr<IConsequence> callback)
    : CNetworkSubscribeBase2(client, RemoveBody(channel, name), std::move(callback)) {}
