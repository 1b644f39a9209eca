#pragma once

#include <memory>

#include "history/StorageQuestion.h"
#include "ui/dialogs/storage/AnswerButton.h"
#include "ui/dialogs/storage/RetrySchedule.h"
#include "ui/kit/dialogs/CSmallIconDlg.h"

// Asks the user what to do with a history database that cannot be used: damaged or not accessible (Reset, Ignore,
// Cancel) or locked by another program (Reset, Retry, Cancel). Run modally over the active window; it ends with
// the id of the button pressed, and GetResult gives the code the store acts on (0 to 4). Enter, Escape and the
// close box do nothing (not even Enter on the focused Reset): only an answer closes it. A locked database is checked
// again on a back-off, by the probe on a worker of its own, one check at a time, so that a slow check never holds the
// dialog; once it opens the dialog ends as Retry. The question's withdrawal (from any thread) closes it without an
// answer. Used on the UI thread.
class CDatabaseFailureDlg : public CSmallIconDlg<409> {
public:
    static constexpr int kTitle = 1061;
    static constexpr int kBody = 1028;
    // What the dialog ends with when withdrawn.
    static constexpr plat::INT_PTR kWithdrawnEnd = 0;

    // Shows the question's text and kind and checks with its probe; the answer is the caller's to give.
    CDatabaseFailureDlg(CClient* client, plat::HWND iconSource, std::shared_ptr<history::StorageQuestion> question);

    bool ProcessWindowMessage(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                              plat::LRESULT& result, plat::DWORD mapId) override;

    // The code of the answer, 0 until one is given (and after a withdrawal).
    int GetResult() const { return m_result; }

protected:
    plat::HWND OnInitDialog() override;
    void OnDestroyDialog() override;

private:
    bool IsLocked() const;
    void ApplyTexts();
    void StartCheck();
    void End(int button);
    plat::LRESULT OnButton(plat::WORD, plat::WORD id, plat::HWND, bool&);
    plat::LRESULT OnSwallowed(plat::WORD, plat::WORD, plat::HWND, bool&);
    plat::LRESULT OnTimer(plat::UINT, plat::WPARAM wParam, plat::LPARAM, bool& handled);
    plat::LRESULT OnCheckAnswer(plat::UINT, plat::WPARAM wParam, plat::LPARAM, bool&);
    plat::LRESULT OnWithdrawn(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);

    const std::shared_ptr<history::StorageQuestion> m_question;
    dialogs::AnswerButton m_buttons[3];
    int m_result = 0;
    plat::UINT_PTR m_timer = 0;
    dialogs::RetrySchedule m_schedule;
    bool m_checking = false;
};
