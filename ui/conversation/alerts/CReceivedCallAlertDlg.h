#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/conversation/alerts/CDisplayAlertDialog.h"
#include "ui/kit/dialogs/CSmallIconDlg.h"

namespace BUDDY_ {
class CItem;
}

// The small modeless window of the received call alerts: one alert at a time, answered with Talk, dropped with Skip,
// put off with Escape or the close box (it stays queued), paged through with the arrows. The main window makes it
// once, shows it and destroys it when no alert is left; the window tells it of every removal of its own through
// `onRemoved`, which must only post its request, since the window may still be inside its handler. Used on the UI
// thread.
class CReceivedCallAlertDlg : public CSmallIconDlg<324>, public CDisplayAlertDialog {
public:
    static constexpr plat::UINT_PTR kAgeTimer = 1;

    CReceivedCallAlertDlg(CClient* client, plat::HWND iconSource, CCallAlertQueue* queue,
                          std::function<void()> onRemoved);

    // The newest alert becomes current and is shown; before each showing.
    void ShowFirst();
    // Answers the shown alert for the push-to-talk key: its contact, to talk to, or none when it was gone already.
    std::shared_ptr<BUDDY_::CItem> AnswerCurrent();

    void Update() override;
    std::wstring GetCaptionTemplate() override;

    bool ProcessWindowMessage(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                              plat::LRESULT& result, plat::DWORD mapId) override;

protected:
    plat::HWND OnInitDialog() override;
    void OnDestroyDialog() override;

private:
    // Takes the current alert out of the queue; false when it was gone already.
    bool RemoveCurrent();
    void ConnectIfChannel(const std::shared_ptr<BUDDY_::CItem>& contact);
    bool IsVoiceMessageInProgress() const;

    plat::LRESULT OnPrevious(plat::WORD, plat::WORD, plat::HWND, bool&);
    plat::LRESULT OnNext(plat::WORD, plat::WORD, plat::HWND, bool&);
    plat::LRESULT OnOk(plat::WORD, plat::WORD, plat::HWND, bool&);
    plat::LRESULT OnPostpone(plat::WORD, plat::WORD, plat::HWND, bool&);
    plat::LRESULT OnSkip(plat::WORD, plat::WORD, plat::HWND, bool&);
    plat::LRESULT OnTalk(plat::WORD, plat::WORD, plat::HWND, bool&);
    plat::LRESULT OnTimer(plat::UINT, plat::WPARAM wParam, plat::LPARAM, bool& handled);

    const std::function<void()> m_onRemoved;
};
