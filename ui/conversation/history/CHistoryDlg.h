/*
 * Keeps the shown records in m_rows and lets the list control refer to them by index, so the
 * control itself holds a count and no records. Work that must wait or that starts elsewhere comes
 * in as one of the UM_ messages, so the rows, the contact and the pictures are touched on the
 * window's own thread. A shared pointer must own the panel before Create, because set-up hands out
 * weak pointers to it. After that SetActive(true) starts the timer and the listening, and
 * SetActive(false) stops the timer and empties the rows and the contact.
 */
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "history/CHistoryItem.h"
#include "history/CHistoryItemStorage.h"
#include "platform/gdi/CMemorySurface.h"
#include "platform/toolkit/controls/ListViewNotifications.h"
#include "platform/toolkit/controls/OwnerDraw.h"
#include "platform/toolkit/window/CDialogImpl.h"
#include "ui/conversation/history/CHistoryDlgBase.h"
#include "ui/conversation/history/HistoryListener.h"
#include "ui/conversation/history/HistoryRows.h"
#include "ui/conversation/history/HistoryTexts.h"
#include "ui/kit/accessibility/CListViewHostDialog.h"
#include "ui/kit/controls/CClearButton.h"
#include "ui/kit/controls/CControlPositioner.h"
#include "ui/kit/controls/CHostedListView.h"
#include "ui/kit/dialogs/CDlgTemplate.h"
#include "ui/kit/drawing/CAnimation.h"
#include "ui/kit/play/CPlayButton.h"
#include "ui/kit/play/IPlayButtonCallback.h"

class CClient;
class CContactsCb;
class CFakeHistoryItem;
class CHistoryImageCache;
class CHistoryManager;
class CMessageFromHistory;
class ISoundBufferPlayCallbackDefaultImpl;
namespace MESSAGING {
class CMessageBase;
}
class CODButton;
namespace kit {
class UiThread;
}

// The history panel (template 299): the stored messages of one contact, or those a search text finds, newest at
// the bottom, 25 at a time behind a "Load full history" row or in full; the header band with the contact's row and
// the back button, the filter box of a search, the context menu's commands and the keys. The main window makes it
// by shared pointer as a hidden child of its client area. UI thread; the store's changes reach it through its
// listener, which posts.
class CHistoryDlg : public plat::CDialogImpl<CHistoryDlg>,
                    public CHistoryDlgBase,
                    public std::enable_shared_from_this<CHistoryDlg>,
                    public CControlPositioner,
                    public CListViewHostDialog,
                    public IPlayButtonCallback {
public:
    // The ids from kFilter to kPlay are controls that set-up looks up in the template; those from
    // kTalkTo to kMarkUnread arrive as WM_COMMAND through the message map.
    static constexpr int kFilter = 1128;
    static constexpr int kClearFilter = 1132;
    static constexpr int kBack = 1125;
    static constexpr int kList = 1112;
    static constexpr int kPlay = 1029;
    static constexpr int kTalkTo = 0x7FFF;
    static constexpr int kDeleteSelected = 32798;
    static constexpr int kDeleteAll = 32799;
    static constexpr int kMarkRead = 32800;
    static constexpr int kMarkUnread = 32801;
    static constexpr plat::WORD kMenu = 232;
    static constexpr int kHistoryPopup = 1;
    static constexpr std::size_t kPageRows = 25;
    // From this many rows on, a changed record repaints the list without looking for its row.
    static constexpr std::size_t kSearchRowsBelow = 64;
    // Private messages of this window. The lowest WM_USER offsets belong to the dialog manager's
    // own DM_ messages, so these start higher; a new one needs a free offset and an entry in the
    // message map.
    static constexpr plat::UINT UM_START_WAITING = plat::WM_USER + 10;
    static constexpr plat::UINT UM_HISTORY_CHANGED = plat::WM_USER + 11;
    static constexpr plat::UINT UM_CLEAR = plat::WM_USER + 12;
    static constexpr plat::UINT UM_NEXT = plat::WM_USER + 13;
    static constexpr plat::UINT UM_RELOAD = plat::WM_USER + 14;
    static constexpr plat::UINT UM_PLAY_PENDING = plat::WM_USER + 15;
    static constexpr plat::UINT_PTR kTimer = 1;
    // Ten ticks a second, and only while the panel is active.
    static constexpr plat::UINT kTimerMs = 100;

    // Borrowed pointers: the panel keeps them for its whole life and frees none, so what they
    // point to must outlive it.
    struct Services {
        CClient* client = nullptr;
        // The contacts tab's row look; may be null.
        CContactsCb* contacts = nullptr;
        // Hands the history worker's answers to the UI thread.
        kit::UiThread* uiThread = nullptr;
        // The contacts tab is left out on purpose, as row height, margin and band painting each
        // check for null.
        bool IsComplete() const { return client && uiThread; }
    };

    // Makes no window. Nothing that needs weak_from_this may run here, since no shared pointer
    // owns the panel yet; such steps belong in OnInitDialog.
    explicit CHistoryDlg(const Services& services);
    // Cuts the listener and the forwarder first, then destroys the window while the members its
    // handlers use still exist.
    ~CHistoryDlg() override;
    // One panel owns the window, the fonts and the menu; a copy would free them twice.
    CHistoryDlg(const CHistoryDlg&) = delete;
    CHistoryDlg& operator=(const CHistoryDlg&) = delete;

    // Null when the template is not valid or the window cannot be made. The set-up of all controls
    // runs inside this call, in WM_INITDIALOG.
    plat::HWND Create(plat::HWND parent);

    // CClientDialog
    plat::SIZE GetInitialSize() override { return m_initialSize; }
    // The template's client size is also the smallest one; both are zero until the window exists.
    plat::SIZE GetMinimumSize() override { return m_initialSize; }
    void FocusDefaultControl() override;
    plat::HWND GetHwnd() override { return m_hWnd; }
    bool PreTranslateMessage(plat::MSG& message) override;
    void Show(bool show) override;
    void Refresh() override;
    void UpdateTexts() override;

    // CHistoryDlgBase
    void ShowContact(const std::shared_ptr<BUDDY_::CItem>& contact) override;
    void ShowSearch(const std::wstring& text) override;
    void SetStyle(int style) override;
    void StopPlayback() override;
    bool IsPlaying() override { return m_playing; }
    void UpdateMenuState(plat::HMENU menu) override;
    void PrepareMenu(plat::HMENU menu) override;
    void SetActive(bool active) override;
    // The listener alone holds this state, so the panel and the code that posts changes cannot
    // disagree about it.
    bool IsActive() override { return m_listener->IsActive(); }
    void PlayById(const std::string& historyId) override;
    void PlayItem(const std::shared_ptr<CHistoryItem>& item) override;
    void PausePlayback() override;
    void OnItemUpdated(const std::shared_ptr<CHistoryItem>& item) override;
    void OnItemChanged(const std::shared_ptr<CHistoryItem>& item) override;
    void ReloadRows() override;
    void Invalidate() override;
    // Null while a search shows and after the panel has been cleared.
    std::shared_ptr<BUDDY_::CItem> GetContact() override { return m_contact; }

    // CListViewHostDialog
    void OnItemDoubleClick(int index, const plat::RECT& row, plat::POINT point) override;
    void OnContextMenu(int x, int y, bool fromMouse) override;
    void OnScrollTracking(bool) override {}
    plat::HWND GetParentHwnd() override { return m_hWnd; }
    // Counts the "Load full history" row too, since that row is an entry of m_rows.
    int GetItemCount() override { return static_cast<int>(m_rows.size()); }
    std::wstring GetAccessibleName() override;
    std::wstring GetItemText(int index) override;

    // IPlayButtonCallback
    void OnPrevious() override;
    void OnPlayPause() override;
    void OnNext() override;

    // The current message's end-of-playback forwarder, which the audio side tells of its end on its own thread;
    // null before the first message.
    const std::shared_ptr<ISoundBufferPlayCallbackDefaultImpl>& GetEndForwarder() const { return m_forwarder; }

    const CPlayButton& GetPlayButton() const { return m_play; }

    // The rows in display order, oldest first; the "Load full history" row first when it shows.
    const HistoryItemList& GetRows() const { return m_rows; }
    bool IsFullHistory() const { return m_fullHistory; }
    bool IsLoadFullRow(const std::shared_ptr<CHistoryItem>& item) const;

    bool ProcessWindowMessage(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                              plat::LRESULT& result, plat::DWORD mapId) override;

private:
    // Set-up, layout and the band (HistoryDlg.cpp).
    plat::LRESULT OnInitDialog(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    // The three set-up steps run in this order: the list's bottom edge is worked out from the play
    // button's height, and SetUpButtons changes the filter box that SetUpList looked up.
    void SetUpPlayButton();
    void SetUpList();
    void SetUpButtons();
    void AnchorControls();
    void LoadImages();
    plat::LRESULT OnDestroy(plat::UINT, plat::WPARAM, plat::LPARAM, bool& handled);
    plat::LRESULT OnSize(plat::UINT, plat::WPARAM, plat::LPARAM lParam, bool&);
    plat::LRESULT OnPaint(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    // Reports the background as erased without drawing. OnPaint fills the whole client area
    // itself, so a second fill here would only flicker.
    plat::LRESULT OnEraseBackground(plat::UINT, plat::WPARAM, plat::LPARAM, bool&) { return 1; }
    plat::LRESULT OnCtlColorDlg(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnSysColorChange(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam, bool&);
    plat::LRESULT OnLeftDown(plat::UINT, plat::WPARAM, plat::LPARAM lParam, bool&);
    plat::LRESULT OnFocusList(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnClear(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    void LayOutBand();
    // Needed after whatever moves the filter box, because the clear button has no anchor of its
    // own.
    void PlaceClearButton();
    void UpdateClearButton();
    void RepaintBand();
    // Also the base for finding the new-messages mark in OnLeftDown, so painting and clicking
    // agree on where the row ends.
    int BandDrawnWidth() const;
    // In pixels and asked for anew on each call, as the contacts tab's value can change with the
    // style.
    int RowHeight() const;
    int PlayButtonHeight() const;

    // The rows (HistoryDlgRows.cpp).
    plat::LRESULT OnReload(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnHistoryChanged(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnFilterChange(plat::WORD, plat::WORD, plat::HWND, bool&);
    plat::LRESULT OnClearFilter(plat::WORD, plat::WORD, plat::HWND, bool&);
    plat::LRESULT OnBackButton(plat::WORD, plat::WORD, plat::HWND, bool&);
    void Reload();
    void ReadRows(HistoryItemList& rows, std::size_t limit);
    void ShowRows();
    void ScrollToEnd();
    bool IsViewAtBottom();
    void RegisterListener();
    void PostIfActive(plat::UINT message);
    void ActivateRow(int index);
    void OpenLocation(const CHistoryItem& item);
    int FindRow(const std::string& historyId) const;
    std::wstring FilterText() const;
    std::shared_ptr<CHistoryManager> History() const;

    // Painting the rows (HistoryDlgPaint.cpp).
    plat::LRESULT OnMeasureItem(plat::UINT, plat::WPARAM, plat::LPARAM lParam, bool&);
    plat::LRESULT OnDrawItem(plat::UINT, plat::WPARAM, plat::LPARAM lParam, bool& handled);
    plat::LRESULT OnNotify(plat::UINT, plat::WPARAM, plat::LPARAM lParam, bool& handled);
    void DrawRow(const plat::DRAWITEMSTRUCT& draw);
    void DrawIcons(plat::HDC dc, const CHistoryItem& item, const conversation::HistoryRowLayout& layout,
                   const plat::RECT& row, bool playingRow);
    void DrawPicture(plat::HDC dc, CHistoryItem& item, const plat::RECT& box);
    void DrawTexts(plat::HDC dc, const CHistoryItem& item, const conversation::HistoryRowLayout& layout,
                   bool highlighted);
    conversation::HistoryRowMetrics RowMetrics() const;
    bool IsPlayingRow(const CHistoryItem& item) const;
    std::wstring DisplayText(const CHistoryItem& item) const;
    std::wstring TimeText(const CHistoryItem& item) const;
    void OnRowClick(const plat::NMITEMACTIVATE& click);

    // The menu, the commands and the keys (HistoryDlgCommands.cpp).
    plat::LRESULT OnInitMenuPopup(plat::UINT, plat::WPARAM wParam, plat::LPARAM, bool&);
    plat::LRESULT OnTalkTo(plat::WORD, plat::WORD, plat::HWND, bool&);
    plat::LRESULT OnDeleteSelected(plat::WORD, plat::WORD, plat::HWND, bool&);
    plat::LRESULT OnDeleteAll(plat::WORD, plat::WORD, plat::HWND, bool&);
    // Serves both kMarkRead and kMarkUnread; the command id tells which one was chosen.
    plat::LRESULT OnMark(plat::WORD, plat::WORD id, plat::HWND, bool&);
    HistoryItemList SelectedRecords() const;
    std::shared_ptr<BUDDY_::CItem> SelectedAuthor() const;
    bool CanDeleteAll() const;
    bool IsHistoryProtected() const;
    void DeleteRecords(const HistoryItemList& records);
    plat::POINT KeyboardMenuPoint();

    // The replay (HistoryDlgReplay.cpp).
    std::shared_ptr<CHistoryItem> CurrentRecord() const;
    int CurrentRow() const;
    bool RequestReplay(const std::shared_ptr<CHistoryItem>& item);
    void PlayFrom(int row);
    void ActivateVoiceRow(int row);
    void DisableForwarder();
    void AttachNewForwarder();
    void OnReplayMessage(const std::shared_ptr<MESSAGING::CMessageBase>& message, bool failed);
    void RemoveMark(const std::shared_ptr<BUDDY_::CItem>& contact, const std::string& historyId);
    void OnPlayFinished();
    plat::LRESULT OnStartWaiting(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnNextMessage(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnPlayPending(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnTimer(plat::UINT, plat::WPARAM wParam, plat::LPARAM, bool& handled);
    void StepTimer();
    void ShowPlayingState(bool playing);

    // These three are copied from Services and never change; m_contactsCb may be null, the other
    // two are required.
    CClient* const m_client;
    CContactsCb* const m_contactsCb;
    kit::UiThread* const m_uiThread;
    CDlgTemplate<299> m_template;
    // Made in SetUpButtons and not in the constructor, because its image depends on m_highDpi,
    // which is known only once the window is being set up. Null before that.
    std::unique_ptr<CODButton> m_back;
    CHostedListView m_list;
    CClearButton m_clear;
    CPlayButton m_play;
    // A plain handle to a child of this window, which Windows destroys together with the dialog.
    plat::HWND m_filter = nullptr;
    // The list control knows only how many rows there are, so whoever changes this must also set
    // the control's item count, or it asks for rows that are gone.
    HistoryItemList m_rows;
    // Decides between the two modes: set, the band shows the contact's row; null, the panel is a
    // search and the clear button may show.
    std::shared_ptr<BUDDY_::CItem> m_contact;
    std::shared_ptr<const CHistoryItem::ContactNames> m_names;
    // In client coordinates. A bottom of 0 means the band has not been laid out yet, and
    // LayOutBand then takes its height off the list's top.
    plat::RECT m_band{};
    // Holds the contact's row while it is drawn, before one copy to the screen; kept at least one
    // pixel wide and high.
    THEMES::OFFSCREEN::CMemorySurface m_bandBuffer;
    // Starts at a value that no style uses, so that the first SetStyle(0) counts as a change and
    // lays out the band.
    int m_style = -1;
    // Read once in OnInitDialog, before the images that depend on it are loaded.
    bool m_highDpi = false;
    plat::SIZE m_initialSize{0, 0};
    // The images from here to m_locationCompact stay without a bitmap when the client has no
    // customization, as LoadImages then returns early.
    CAnimation m_incomingVoice;
    CAnimation m_outgoingVoice;
    CAnimation m_playingMark;
    CAnimation m_statusStrip;
    CAnimation m_failureMark;
    CAnimation m_imageSymbol;
    CAnimation m_locationNormal;
    CAnimation m_locationCompact;
    // Null until SetActive first changes the state; every change replaces it with a new cache.
    std::unique_ptr<CHistoryImageCache> m_imageCache;
    // One object for the panel's whole life, put into the rows when needed.
    const std::shared_ptr<CFakeHistoryItem> m_loadFull;
    conversation::HistoryTexts m_texts;
    conversation::HistoryAccessibleTexts m_accessibleTexts;
    // Both fonts belong to the panel and may be null when the list's font cannot be read. The
    // filter box uses m_rowFont, so they are deleted after the window.
    plat::HFONT m_rowFont = nullptr;
    plat::HFONT m_boldFont = nullptr;
    // Owned by the panel; the destructor frees it when it was loaded.
    plat::HMENU m_menu = nullptr;
    // Shared, so it may outlive the panel; Detach must therefore run before the window or the
    // panel goes.
    const std::shared_ptr<HistoryListener> m_listener;
    bool m_fullHistory = false;
    // The replay: the message current (playing or paused) and the one ready to start; the record last asked for,
    // and the one whose replay failed last, after which Next goes on.
    std::shared_ptr<CMessageFromHistory> m_current;
    std::shared_ptr<CMessageFromHistory> m_waiting;
    // Disabled both when the window is destroyed and in the destructor, which also covers a panel
    // whose window was never made.
    std::shared_ptr<ISoundBufferPlayCallbackDefaultImpl> m_forwarder;
    std::string m_pendingId;
    std::string m_requestedId;
    std::string m_failedId;
    // Read by the controller on any thread.
    std::atomic<bool> m_playing = false;
    bool m_replayPending = false;
    bool m_singlePlay = false;
};
