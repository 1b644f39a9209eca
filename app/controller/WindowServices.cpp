/*
 * Each call here reads the controller's state anew (client node, gate, settings, selection) and
 * keeps nothing of its own between calls.
 */
#include <string>
#include <vector>

#include "app/controller/CClientCore.h"
#include "contacts/CItem.h"
#include "contacts/CPendingActionManager.h"
#include "contacts/CSoloManager.h"
#include "foundation/CConditionGate.h"
#include "foundation/CUserSettingsWin32.h"

// The small services the windows ask of the controller: the own location's text, the voice-activation switch and
// the removal of the selected contacts.
namespace controller {

void CClientCore::GetOwnLocationText(std::string& text) {
    text.clear();
    if (!m_clientNode) {
        return;
    }
    CNetworkLocation own;
    std::vector<CNetworkLocation> all;
    // The single own location comes first and the last entry of the copied list stands in for it.
    // With neither, the text stays empty.
    if (m_clientNode->GetOwnLocation(own)) {
        text = own.text;
    } else if (m_clientNode->CopyOwnLocations(all) && !all.empty()) {
        text = all.back().text;
    }
}

bool CClientCore::SetVoxSwitch(bool active, bool save) {
    m_voice.gate->SetCondition3(active);
    // Each key is followed by a semicolon, so keys a and b are saved as "a;b;". Switching off
    // saves an empty text over the former contacts.
    if (save && m_settingsGroup.settings->GetSaveVoxState()) {
        std::string keys;
        for (const auto& item : active ? GetSelectedContacts() : std::vector<std::shared_ptr<BUDDY_::CItem>>()) {
            keys += item->GetKey() + ";";
        }
        m_settingsGroup.settings->SetVoxContact(keys);
    }
    // The gate's state is returned, not `active`, as the gate has other conditions too, such as
    // the one SetRadioVoxReceive sets.
    return m_voice.gate->IsOpen();
}

void CClientCore::RemoveSelectedContacts() {
    if (!IsSignedIn()) {
        return;
    }
    for (const auto& item : GetSelectedContacts()) {
        if (m_contacts.optimist) {
            m_contacts.optimist->RemoveContact(item);
        }
        if (m_contacts.solo) {
            m_contacts.solo->Reject(item->GetKey());
        }
        OnItemChanged(item, false);
    }
}

}  // namespace controller
