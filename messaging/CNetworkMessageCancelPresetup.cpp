/*
 * Builds the small JSON command that gives up a tunnel, addressed by the recipient's user name
 * alone.
 */
#include "messaging/CNetworkMessageCancelPresetup.h"

#include "contacts/CItem.h"
#include "foundation/vocabulary/JsonObjectWriter.h"
#include "foundation/vocabulary/TextConvert.h"

CNetworkMessageCancelPresetup::CNetworkMessageCancelPresetup(CClient* client,
                                                             std::shared_ptr<MESSAGING::CMessageBase> message)
    : CSimpleNetworkMessage(client, std::move(message), nullptr) {
    // Read back from the base class, since the parameter has been moved into it. Without a
    // recipient, "to" is empty.
    const auto& recipient = GetRecipient();
    SetBody(foundation::JsonObjectWriter()
                .AddText("command", "message_cancel")
                .AddText("to", recipient ? WideToUtf8(recipient->GetName()) : std::string())
                .Text());
}
