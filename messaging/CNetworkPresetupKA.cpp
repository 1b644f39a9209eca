#include "messaging/CNetworkPresetupKA.h"

#include <algorithm>

#include "contacts/CItem.h"
#include "foundation/vocabulary/JsonObjectWriter.h"
#include "foundation/vocabulary/TextConvert.h"

namespace {

// The id goes out as a bare number: a text that is not one cannot be written so, and names no message.
std::string DecimalOrZero(const std::string& id) {
    const bool digits = !id.empty() && id.size() <= 10 &&
                        std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
    return digits ? id : "0";
}

}  // namespace

CNetworkPresetupKA::CNetworkPresetupKA(CClient* client, std::shared_ptr<MESSAGING::CMessageBase> message,
                                       std::unique_ptr<IConsequence> callback, const std::string& messageId)
    : CSimpleNetworkMessage(client, std::move(message), std::move(callback)) {
    const auto& recipient = GetRecipient();
    SetBody(foundation::JsonObjectWriter()
                .AddText("command", "message_ka")
                .AddText("to", recipient ? WideToUtf8(recipient->GetName()) : std::string())
                .AddRaw("message_id", DecimalOrZero(messageId))
                .Text());
}
