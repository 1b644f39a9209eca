/*
 * Builds the JSON texts that announce a voice message or a tunnel to one recipient and that end a
 * message. Both announcements write their own leading members and then share one tail, which adds
 * the wrapped content key, the codec header and, for the echo contact, the client's locations.
 * Optional members are left out when they have no value, while the others are written even if
 * empty. Members appear in the order of the calls, so moving a call changes the body.
 */
#include "messaging/VoiceCommandBody.h"

#include <vector>

#include "audio/CAudioEncipher.h"
#include "client/CClient.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "foundation/ClientLog.h"
#include "foundation/ProcessFlags.h"
#include "foundation/vocabulary/JsonObjectWriter.h"
#include "foundation/vocabulary/TextConvert.h"
#include "messaging/BusinessMembers.h"
#include "net/CNetworkLocation.h"
#include "net/CRsa.h"
#include "session/JsonTextArray.h"

namespace MESSAGING {

namespace {

// A null recipient gives an empty name, so "to" is still written.
std::string NameOf(const std::shared_ptr<BUDDY_::CItem>& recipient) {
    return recipient ? WideToUtf8(recipient->GetName()) : std::string();
}

void AddUnlessEmpty(foundation::JsonObjectWriter& writer, std::string_view name, const std::string& value) {
    if (!value.empty()) {
        writer.AddText(name, value);
    }
}

// The recipient's key, else the one the service gives for its name, which the contact then keeps.
std::shared_ptr<Crypt::CRsa> RecipientKey(CClient* client, const std::shared_ptr<BUDDY_::CItem>& recipient) {
    // The cast also gives null for a null recipient, so that case and a contact of another kind
    // both end without a key.
    auto* buddy = dynamic_cast<BUDDY_::CBuddy*>(recipient.get());
    if (!buddy) {
        return nullptr;
    }
    if (auto key = buddy->GetPublicKey()) {
        return key;
    }
    auto key = client->GetPublicKey(WideToUtf8(buddy->GetName()));
    // Only a key that was found is stored, so after a failed lookup the next announcement asks the
    // service again.
    if (key) {
        buddy->SetPublicKey(key);
    }
    return key;
}

// Wraps the content key for this one recipient, so the text cannot be shared between the
// announcements of a message that goes to several.
void AddKey(foundation::JsonObjectWriter& writer, CClient* client, const Announcement& announcement) {
    if (!IsBusinessEdition() || !announcement.cipher) {
        return;
    }
    const auto key = RecipientKey(client, announcement.recipient);
    const std::string text = key ? announcement.cipher->GetInitString(key.get()) : std::string();
    // Reached both when no key was found and when wrapping gave nothing. The body is still
    // completed, just without "key".
    if (text.empty()) {
        LogToClient(client, kLogError, L"There is no recipient's public key to transmit encoding key");
        return;
    }
    writer.AddText("key", text);
}

// The client's own locations, for the echo contact, which answers to them.
void AddEchoLocations(foundation::JsonObjectWriter& writer, CClient* client, const Announcement& announcement) {
    if (!announcement.recipient || !announcement.recipient->IsEchoContact()) {
        return;
    }
    std::vector<CNetworkLocation> own;
    client->CopyOwnLocations(own);
    std::vector<std::string> texts;
    for (const CNetworkLocation& location : own) {
        texts.push_back(location.text);
    }
    // The array is already JSON text; added as text it would be quoted and escaped into a single
    // string.
    writer.AddRaw("location", session::JsonTextArray(texts));
}

void AddTail(foundation::JsonObjectWriter& writer, CClient* client, const Announcement& announcement) {
    AddKey(writer, client, announcement);
    AddUnlessEmpty(writer, "codec_header", announcement.codecHeader);
    AddEchoLocations(writer, client, announcement);
}

}  // namespace

// No "message_id" is written even if the announcement has one, and neither its "sts" nor the
// business members are used here.
std::string MessageSetupBody(CClient* client, const Announcement& announcement) {
    foundation::JsonObjectWriter writer;
    writer.AddText("command", "message_setup").AddText("to", NameOf(announcement.recipient));
    AddUnlessEmpty(writer, "uid", announcement.uid);
    AddUnlessEmpty(writer, "eid", announcement.eid);
    writer.AddText("codec", announcement.codec).AddInteger("duration", announcement.duration);
    AddTail(writer, client, announcement);
    return writer.Text();
}

std::string MessageBody(CClient* client, const Announcement& announcement) {
    foundation::JsonObjectWriter writer;
    writer.AddText("command", "message").AddText("message_id", announcement.messageId);
    AddUnlessEmpty(writer, "uid", announcement.uid);
    AddUnlessEmpty(writer, "eid", announcement.eid);
    writer.AddText("to", NameOf(announcement.recipient))
        .AddText("codec", announcement.codec)
        .AddInteger("duration", announcement.duration);
    // Presence decides, not the value: a time of 0 would be written, an unset one is left out.
    if (announcement.sts) {
        writer.AddInteger("sts", *announcement.sts);
    }
    // Placed before the shared tail, so the business members come ahead of "key", "codec_header"
    // and "location".
    AddBusinessMembers(writer, client, announcement.recipient);
    AddTail(writer, client, announcement);
    return writer.Text();
}

// Needs no client, since nothing here depends on keys or locations. The size is written even when
// it is 0, so a message that sent no packets still states its count.
std::string EndMessageBody(const std::string& messageId, const std::shared_ptr<BUDDY_::CItem>& recipient,
                           std::uint32_t size) {
    return foundation::JsonObjectWriter()
        .AddText("command", "end_message")
        .AddText("message_id", messageId)
        .AddText("to", NameOf(recipient))
        .AddInteger("size", size)
        .Text();
}

}  // namespace MESSAGING
