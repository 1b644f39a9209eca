/*
 * Builds the JSON texts of the content commands. Each body function fills one writer from top to
 * bottom, so the order of the calls is the order of the members in the text. The helpers hold the
 * choices the bodies share: whom to address, which members to leave out when empty, and under
 * which name the time travels. Nothing is kept between calls, but two calls with equal arguments
 * can still differ in their random id.
 */
#include "commands/ContentBodies.h"

#include "commands/CoordinateText.h"
#include "contacts/CItem.h"
#include "foundation/vocabulary/JsonObjectWriter.h"
#include "foundation/vocabulary/TextConvert.h"
#include "messaging/BusinessMembers.h"
#include "messaging/MakeRandomIdText.h"

namespace commands {

namespace {

bool IsMultiUser(const ContentAddress& address) {
    return address.recipient && address.recipient->IsMultiUser();
}

// Leaves the member out altogether when the value is empty, instead of writing an empty text.
void AddUnlessEmpty(foundation::JsonObjectWriter& writer, std::string_view name, const std::string& value) {
    if (!value.empty()) {
        writer.AddText(name, value);
    }
}

// A null recipient still gives a "to" member, with an empty text.
void AddRecipientName(foundation::JsonObjectWriter& writer, const ContentAddress& address) {
    writer.AddText("to", address.recipient ? WideToUtf8(address.recipient->GetName()) : std::string());
}

// A contact is named; a recipient of many gets the business members instead.
void AddAddressee(foundation::JsonObjectWriter& writer, CClient* client, const ContentAddress& address) {
    if (IsMultiUser(address)) {
        MESSAGING::AddBusinessMembers(writer, client, address.recipient);
    } else {
        AddRecipientName(writer, address);
    }
}

void AddRandomId(foundation::JsonObjectWriter& writer) {
    const std::string id = MESSAGING::MakeRandomIdText();
    // The id goes in raw, without quotes, so an empty one would leave the member without a value
    // and break the JSON; "0" stands in for it.
    writer.AddRaw("id", id.empty() ? std::string("0") : id);
}

void AddTime(foundation::JsonObjectWriter& writer, const ContentAddress& address, bool viaAlternate) {
    // The value is the same either way; only the member's name tells the two routes apart.
    writer.AddInteger(viaAlternate ? "timestamp" : "sts", address.sts);
}

}  // namespace

std::string TextBody(CClient* client, const ContentAddress& address, const std::wstring& text) {
    foundation::JsonObjectWriter writer;
    // A null recipient counts as a single contact here, so it gives "text_message" with an empty
    // "to".
    writer.AddText("command", IsMultiUser(address) ? "channel_text_message" : "text_message");
    AddUnlessEmpty(writer, "eid", address.eid);
    AddAddressee(writer, client, address);
    // Unlike the other bodies, this one writes "uid" even when it is empty.
    writer.AddText("message", WideToUtf8(text)).AddText("uid", address.uid);
    AddRandomId(writer);
    AddTime(writer, address, address.viaAlternate && !IsMultiUser(address));
    return writer.Text();
}

std::string LocationBody(CClient* client, const ContentAddress& address, const LocationContent& location) {
    foundation::JsonObjectWriter writer;
    writer.AddText("command", "send_location");
    AddUnlessEmpty(writer, "eid", address.eid);
    AddUnlessEmpty(writer, "uid", address.uid);
    AddAddressee(writer, client, address);
    // The coordinates are added raw so that they stand as JSON numbers, 51.5 as 51.5000000000;
    // they must be finite, since JSON has no form for infinity or NaN.
    writer.AddText("rgl", WideToUtf8(location.place))
        .AddRaw("latitude", CoordinateText(location.latitude))
        .AddRaw("longitude", CoordinateText(location.longitude))
        .AddRaw("acc", CoordinateText(location.accuracy));
    AddRandomId(writer);
    AddTime(writer, address, address.viaAlternate);
    return writer.Text();
}

std::string AlertBody(const ContentAddress& address, const std::wstring& text) {
    foundation::JsonObjectWriter writer;
    writer.AddText("command", "alert");
    // Here "to" comes before "eid", while the text and location bodies put "eid" first.
    AddRecipientName(writer, address);
    AddUnlessEmpty(writer, "eid", address.eid);
    writer.AddText("message", WideToUtf8(text));
    AddUnlessEmpty(writer, "uid", address.uid);
    AddRandomId(writer);
    AddTime(writer, address, address.viaAlternate);
    return writer.Text();
}

std::string ChannelAlertBody(CClient* client, const ContentAddress& address, const std::wstring& text, int level) {
    foundation::JsonObjectWriter writer;
    writer.AddText("command", "channel_alert");
    AddUnlessEmpty(writer, "eid", address.eid);
    MESSAGING::AddBusinessMembers(writer, client, address.recipient);
    writer.AddText("message", WideToUtf8(text));
    AddUnlessEmpty(writer, "uid", address.uid);
    writer.AddInteger("level", level);
    return writer.Text();
}

}  // namespace commands
