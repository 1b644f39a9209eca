#pragma once

#include <string>

#include "ui/contacts/lists/IContactsActions.h"
#include "ui/contacts/lists/ITabsCB.h"
#include "ui/kit/lists/CClientDialog.h"

// The base of the contact-list tabs (contacts, favourites, recents, conversations): a client dialog with the
// actions on its list, and the host it reports to, which it does not own. Called on the UI thread.
class CContactsTabDlgBase : public CClientDialog, public IContactsActions {
public:
    explicit CContactsTabDlgBase(ITabsCB& host) : m_host(host) {}

    // Writes the tab's title; answers the image index of the tab in the tab strip.
    virtual int GetTitle(std::wstring& title) = 0;
    virtual bool IsTabEnabled() = 0;
    // The frame of the tab-icon strip drawn on the tab, -1 for none.
    virtual int GetTabIconIndex() = 0;
    virtual std::wstring GetTitleText() = 0;
    virtual void SetCompactStyle(bool compact) = 0;
    // False while signed out or signing in.
    virtual void SetListAvailable(bool available) = 0;
    virtual void SetSigningOut(bool signingOut) = 0;
    // The list, or the notice that stands in for an empty one.
    virtual void UpdateEmptyNotice() = 0;
    virtual void Activate() = 0;
    virtual void Deactivate() = 0;
    // ORs into `flags` the row flags of the items the tab shows: incoming playing, outgoing set up, outgoing
    // connected. `scratch` is working space of the same size whose content the caller does not use.
    virtual void GetActivity(unsigned char flags[3], unsigned char scratch[3]) = 0;

protected:
    ITabsCB& GetHost() const { return m_host; }

private:
    ITabsCB& m_host;
};
