#pragma once

#include <memory>
#include <string>

#include "platform/ui/Messages.h"
#include "ui/kit/lists/CClientDialog.h"

class CHistoryItem;
namespace BUDDY_ {
class CItem;
}

// The history panel as the main window drives it: the stored messages of one contact or of a search, their replay
// and the context menu's state. Called on the UI thread.
class CHistoryDlgBase : public CClientDialog {
public:
    // A null contact shows a search with an empty text.
    virtual void ShowContact(const std::shared_ptr<BUDDY_::CItem>& contact) = 0;
    virtual void ShowSearch(const std::wstring& text) = 0;
    // 1 the compact contact style, anything else the normal one.
    virtual void SetStyle(int style) = 0;
    virtual void StopPlayback() = 0;
    virtual bool IsPlaying() = 0;
    virtual void UpdateMenuState(plat::HMENU menu) = 0;
    virtual void PrepareMenu(plat::HMENU menu) = 0;
    virtual void SetActive(bool active) = 0;
    virtual bool IsActive() = 0;
    virtual void PlayById(const std::string& historyId) = 0;
    virtual void PlayItem(const std::shared_ptr<CHistoryItem>& item) = 0;
    virtual void PausePlayback() = 0;
    // A record changed in place (its rows repaint) or in what the rows hold (they reload).
    virtual void OnItemUpdated(const std::shared_ptr<CHistoryItem>& item) = 0;
    virtual void OnItemChanged(const std::shared_ptr<CHistoryItem>& item) = 0;
    virtual void ReloadRows() = 0;
    virtual void Invalidate() = 0;
    virtual std::shared_ptr<BUDDY_::CItem> GetContact() = 0;
};
