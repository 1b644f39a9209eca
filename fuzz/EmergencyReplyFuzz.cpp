// The reply of a channel's running emergencies as the emergency manager reads it, on the real contact list and a
// recording client: one JSON text from the service. None may crash; every emergency read names an item of the
// contact list, and every location read carries the id of one of the emergencies read.

#include <json/value.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/controller/CEmergencyData.h"
#include "app/controller/EmergencyReply.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "contacts/CChannel.h"
#include "fuzz/support/FuzzProcess.h"
#include "history/CLocationHistoryItem.h"
#include "platform/system/Json.h"
#include "tests/contacts/QuietBuddyListServices.h"
#include "tests/support/RecordingClient.h"

namespace {

// Alice's list: the channel "ops" and the contact "bob".
struct Contacts {
    Contacts() {
        client.SetResult("GetBuddyList", list);
        list->AddItem(std::make_shared<BUDDY_::CChannel>(L"ops", 1, list->GetModelLockPtr()));
        list->AddItem(std::make_shared<BUDDY_::CBuddy>(L"bob", list->GetModelLockPtr()));
    }

    test::RecordingClient client;
    std::shared_ptr<BUDDY_::CBuddyList> list =
        std::make_shared<BUDDY_::CBuddyList>(&client, test::QuietBuddyListServices());
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Contacts* const contacts = new Contacts;
    const std::string text(reinterpret_cast<const char*>(data), size);
    Json::Value reply;
    if (!plat::ParseJson(text, reply, nullptr, plat::JsonSyntax::kStrict)) {
        return 0;
    }
    const controller::ExistingEmergencies existing = controller::ReadEmergencyReply(&contacts->client, reply);
    for (const auto& record : existing.emergencies) {
        if (!record->GetChannel() || !contacts->list->FindItem(record->GetChannel()->GetName(), false)) {
            fuzz::Fail("an emergency of an item the contact list does not hold", text);
        }
    }
    for (const auto& entry : existing.locations) {
        const std::string& id = entry.location->GetEmergencyId();
        const bool known = std::any_of(existing.emergencies.begin(), existing.emergencies.end(),
                                       [&](const auto& record) { return record->GetEmergencyId() == id; });
        if (id.empty() || !known) {
            fuzz::Fail("a location of no emergency", text);
        }
    }
    contacts->client.ClearJournal();
    return 0;
}
