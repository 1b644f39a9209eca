#include "client/CClient.h"
#include "contacts/CBuddyList.h"
#include "contacts/CChannel.h"
#include "contacts/CChannelAdmins.h"
#include "contacts/CMetaContact.h"
#include "platform/gdi/Rectangles.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/controls/ListView.h"
#include "platform/toolkit/wrappers/CListViewCtrl.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Paint.h"
#include "ui/contacts/rows/CContactDrawing.h"
#include "ui/contacts/tabs/CContactsTabDlg.h"
#include "ui/kit/thread/UiThread.h"

using namespace plat;

// Stands for the tab while it waits for the shown channel's role record: the request's end, on the network job
// runner, reaches the tab through the UI-thread dispatcher only while this still lives, which the tab lets go when
// the view closes or the tab goes.
class CContactsTabDlg::RoleRecordWait {
public:
    explicit RoleRecordWait(CContactsTabDlg& tab) : tab(tab) {}
    CContactsTabDlg& tab;
};

void CContactsTabDlg::RequestRoleRecord(const std::shared_ptr<BUDDY_::CChannel>& channel) {
    if (m_roleWait) {
        return;  // the request for the shown channel is on its way: this rebuild waits for the same one
    }
    m_roleRecord = channel->MakeAdmins();
    auto wait = std::make_shared<RoleRecordWait>(*this);
    const std::weak_ptr<RoleRecordWait> weak = wait;
    kit::UiThread* ui = m_services.uiThread;
    m_roleWait = wait;
    const bool posted = m_requestRoleRecord(channel, [ui, weak](int code) {
        ui->Post([weak, code] {
            if (const auto waiting = weak.lock()) {
                waiting->tab.OnRoleRecordEnd(code);
            }
        });
    });
    if (!posted) {
        m_roleWait.reset();
        m_roleRecordSettled = true;
        channel->CancelRequests();
    }
}

// A failed request cancels what waits on the channel, and the rows are built without the record.
void CContactsTabDlg::OnRoleRecordEnd(int code) {
    m_roleWait.reset();
    m_roleRecordSettled = true;
    SetBusy(false);
    const auto channel = std::dynamic_pointer_cast<BUDDY_::CChannel>(m_shownChannel);
    if (!channel) {
        return;
    }
    if (code != 0) {
        channel->CancelRequests();
        m_roleRecord.reset();
    }
    Post(UM_REBUILD, 0, 0);
    if (code == 0) {
        plat::InvalidateRect(m_hWnd, nullptr, false);
    }
}

void CContactsTabDlg::StopWaiting() {
    m_roleWait.reset();
    m_roleRecord.reset();
    m_roleRecordSettled = false;
}

bool CContactsTabDlg::ShowChannelUsers(const Item& channel) {
    if (!channel || m_shownChannel) {
        return false;
    }
    m_shownChannel = channel;
    StopWaiting();
    plat::SendMessage(m_hWnd, UM_REBUILD, 1, channel->IsGroup() ? 0 : kEvenWhileWaiting);
    Layout();
    return true;
}

void CContactsTabDlg::CloseChannelUsers() {
    if (!m_shownChannel) {
        return;
    }
    const Item channel = std::exchange(m_shownChannel, nullptr);
    const CListViewCtrl list(List());
    list.SetItemCountEx(0, 0);
    Layout();
    StopWaiting();
    plat::SendMessage(m_hWnd, UM_REBUILD, 1, 0);
    plat::SetFocus(List());
    if (!GetHost().ReturnToPreviousTab(channel)) {
        const int row = RowOf(channel);
        if (row >= 0) {
            SelectOnly(row, true);
        }
    }
    Redraw();
    SetBusy(false);
}

LRESULT CContactsTabDlg::OnReopenChannel(UINT, WPARAM, LPARAM, bool&) {
    const Item channel = m_shownChannel;
    CloseChannelUsers();
    ShowChannelUsers(channel);
    return 0;
}

// Enter or an unhandled double click: a group or a connected channel opens its users, a channel not connected is
// connected; contacts and the users of other networks do nothing.
void CContactsTabDlg::OnActivate(int index) {
    const Item item = ItemAt(index);
    if (!item || std::dynamic_pointer_cast<BUDDY_::CMetaContact>(item)) {
        return;
    }
    if (item->IsGroup()) {
        ShowChannelUsers(item);
        return;
    }
    const auto channel = std::dynamic_pointer_cast<BUDDY_::CChannel>(item);
    if (!channel) {
        return;
    }
    if (channel->GetStatusCode() != 0) {
        ShowChannelUsers(item);
    } else {
        ConnectChannel(item);
    }
}

void CContactsTabDlg::ConnectChannel(const Item& item) {
    std::static_pointer_cast<BUDDY_::CChannel>(item)->SetConnected(true);
    if (const auto list = m_client.GetBuddyList()) {
        list->SetUpdating(true);
    }
    m_client.ConnectChannel(item, true, "");
}

// A click on the header's new-messages badge plays the channel's new messages.
bool CContactsTabDlg::OnHeaderClick(POINT point) {
    if (!m_shownChannel || !PtInRect(&m_header, point) || m_shownChannel->GetNewMessageCount() <= 0) {
        return false;
    }
    RowLayout layout;
    m_drawing.Layout(m_header, m_shownChannel, m_shownChannel, true, false, true, false,
                     CContactDrawing::IsSolo(m_shownChannel), CContactDrawing::IsMuted(m_shownChannel, m_shownChannel),
                     layout);
    if (!PtInRect(&layout.newMessages, point)) {
        return false;
    }
    m_client.OpenNextMessage(m_shownChannel);
    OnItemChanged(m_shownChannel, 1);
    return true;
}

LRESULT CContactsTabDlg::OnLeftDown(UINT, WPARAM, LPARAM lParam, bool& handled) {
    handled = OnHeaderClick({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    return 0;
}
