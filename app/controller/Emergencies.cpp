/*
 * Links the emergency manager to the network services on one side and to the windows on the other.
 * WireEmergencies installs the callbacks through which starts, ends and channel requests reach the
 * manager. OnEmergencyStarted, OpenEmergencyDialog and OnEmergencyEnded each store their record in
 * m_contacts.currentEmergency before they call Views(), so a window that asks GetCurrentEmergency
 * while it handles the call gets that record. ShowEmergency goes by id instead: it asks the
 * manager first and falls back on the history.
 */
#include <algorithm>
#include <memory>
#include <string>

#include "app/controller/CClientCore.h"
#include "app/controller/CEmergencyData.h"
#include "app/controller/CEmergencyManager.h"
#include "commands/CNetworkGetChannelEmergencies.h"
#include "contacts/CBuddyList.h"
#include "contacts/CChannel.h"
#include "foundation/ProcessFlags.h"
#include "foundation/vocabulary/TextConvert.h"
#include "history/CCallAlertHistoryItem.h"
#include "history/CHistoryItem.h"
#include "history/CHistoryManager.h"
#include "net/CBindConsequence.h"

// The controller's side of emergencies: the manager it keeps for the process's life, the record of the emergency
// the windows show, and the window-less part of the emergency operations. Called on the network, job-runner and UI
// threads.
namespace controller {

namespace {

// Notification kind of the emergency sound.
constexpr int kEmergencySound = 8;

// A record of the stored items of an emergency the manager no longer knows, when its call alert or location names
// the author.
std::shared_ptr<CEmergencyData> RebuildEmergency(CHistoryManager& history, BUDDY_::CBuddyList* list,
                                                 const std::string& emergencyId) {
    // Null when no item qualifies, which ShowEmergency takes as nothing to show.
    HistoryItemList items;
    history.FindByEmergencyId(emergencyId, items);
    const auto authored = std::find_if(items.begin(), items.end(), [](const auto& item) {
        // A null item fails both tests, so the author is read only from an item that exists.
        const bool media = std::dynamic_pointer_cast<CCallAlertHistoryItem>(item) || (item && item->IsLocation());
        return media && !item->GetAuthorName().empty();
    });
    if (authored == items.end()) {
        return nullptr;
    }
    const auto& source = *authored;
    // The flag is true for a contact and false for a channel. Without a list the record is still
    // built, only with a null channel.
    auto channel = list ? list->FindItem(source->GetContactName(), !source->IsChannel()) : nullptr;
    auto record =
        std::make_shared<CEmergencyData>(std::move(channel), WideToUtf8(source->GetAuthorName()), emergencyId);
    // Every item found goes into the record, those without an author too; the search above only
    // picks the one that names the author and channel.
    for (const auto& item : items) {
        record->AddItem(item);
    }
    return record;
}

}  // namespace

// The fetch's completion holds the manager weakly: a job may end after the controller let go of it.
void CClientCore::WireEmergencies(CClientNode::Services& services) {
    // The start and end callbacks own a share of the manager, so it lives at least as long as they
    // do and they need no null check.
    const auto manager = m_contacts.emergencies;
    services.emergencyStarted = [manager](const std::shared_ptr<BUDDY_::CItem>& item, const std::wstring& author,
                                          const std::string& emergencyId) {
        manager->OnEmergencyStart(item, WideToUtf8(author), emergencyId);
    };
    services.emergencyEnded = [manager](const std::shared_ptr<BUDDY_::CItem>& item, const std::wstring& author,
                                        const std::string& emergencyId) {
        manager->OnEmergencyEnd(item, WideToUtf8(author), emergencyId);
    };
    // Captures the bare controller, so the callback must not run once the controller is gone. It
    // does nothing outside the business edition or without a channel.
    services.requestChannelEmergencies = [this](const std::shared_ptr<BUDDY_::CChannel>& channel) {
        if (!IsBusinessEdition() || !channel) {
            return;
        }
        std::weak_ptr<CEmergencyManager> weak = m_contacts.emergencies;
        // When the manager is gone by the time the job ends, lock() gives null and the result is
        // dropped.
        auto done = std::make_unique<CBindConsequence>([weak](const std::shared_ptr<CNetworkJob>& job, bool success) {
            if (const auto target = weak.lock()) {
                target->OnEmergenciesReceived(job, success);
            }
        });
        PostNetworkJob(std::make_shared<CNetworkGetChannelEmergencies>(this, channel->GetName(), std::move(done)));
    };
}

std::shared_ptr<CEmergencyManager> CClientCore::GetEmergencyManager() {
    return m_contacts.emergencies;
}

std::shared_ptr<CEmergencyData> CClientCore::GetCurrentEmergency() const {
    // The caller gets its own share of the record, which stays valid when another thread stores
    // the next one. Null until a first emergency is stored.
    return m_contacts.currentEmergency.load();
}

void CClientCore::OnEmergencyStarted(const std::shared_ptr<CEmergencyData>& emergency) {
    Log(&m_logger, 0, L"Emergency %s of %s started", Utf8ToWide(emergency->GetEmergencyId()),
        Utf8ToWide(emergency->GetAuthor()));
    PlayNotificationSound(kEmergencySound);
    // Stored ahead of the view call; the other way round, a window could still read the previous
    // emergency.
    m_contacts.currentEmergency = emergency;
    Views().OnEmergencyStarted(emergency);
}

int CClientCore::OpenEmergencyDialog(const std::shared_ptr<CEmergencyData>& emergency) {
    Log(&m_logger, 0, L"Emergency %s is complete: its alert is due", Utf8ToWide(emergency->GetEmergencyId()));
    m_contacts.currentEmergency = emergency;
    return Views().OpenEmergencyDialog(emergency);
}

void CClientCore::ShowEmergency(const std::string& emergencyId) {
    auto record = m_contacts.emergencies->FindEmergency(emergencyId);
    // The history is fetched only when the manager has no record; a record found leaves this
    // pointer null and skips the rebuild. If neither source knows the id, no dialog opens.
    if (const auto history = record ? nullptr : GetHistoryManager()) {
        record = RebuildEmergency(*history, m_contacts.buddyList.get(), emergencyId);
    }
    if (record) {
        OpenEmergencyDialog(record);
    }
}

void CClientCore::OnEmergencyEnded(const std::shared_ptr<CEmergencyData>& emergency, bool quiet) {
    Log(&m_logger, 0, L"Emergency %s ended%s", Utf8ToWide(emergency->GetEmergencyId()),
        quiet ? L", none is left" : L"");
    // The ended record becomes the current one and is not cleared, so GetCurrentEmergency keeps
    // returning it until the next store. The quiet flag changes only the log text here and is
    // passed on to the views.
    m_contacts.currentEmergency = emergency;
    Views().OnEmergencyEnded(emergency, quiet);
}

void CClientCore::ShowEmergencyList() {
    // The emergencies are left only when the view answers true; otherwise the manager is not
    // touched.
    if (Views().ShowEmergencyList()) {
        m_contacts.emergencies->LeaveAll();
    }
}

}  // namespace controller
