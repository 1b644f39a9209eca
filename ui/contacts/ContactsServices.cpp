/*
 * Gathers what the contact windows need from a client into one record and tells whether a record
 * is filled.
 */
#include "ui/contacts/ContactsServices.h"

#include "client/CClient.h"
#include "foundation/Clocks.h"

namespace contactsui {

bool ContactsServices::IsComplete() const {
    return client && uiThread && settings && buddyList && historyManager && now;
}

ContactsServices MakeContactsServices(CClient& client, kit::UiThread& uiThread) {
    ContactsServices services;
    services.client = &client;
    services.uiThread = &uiThread;
    services.settings = client.GetSettings();
    // The getters hold the client by reference, so it must outlive the record and its copies;
    // settings is fetched just once, above.
    services.buddyList = [&client] { return client.GetBuddyList(); };
    services.historyManager = [&client] { return client.GetHistoryManager(); };
    services.now = [] {
        plat::FILETIME now;
        GetSystemFileTime(&now);
        return now;
    };
    return services;
}

}  // namespace contactsui
