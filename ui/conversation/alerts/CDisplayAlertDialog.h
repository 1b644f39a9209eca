#pragma once

#include <memory>
#include <string>

#include "platform/ui/Messages.h"
#include "ui/conversation/alerts/SectionTexts.h"

class CAlert;
class CCallAlertQueue;
class CClient;
class CControlPositioner;

// Shows one received call alert of the queue at a time in a window's controls: who wrote it, how long ago, its text,
// and a counter with arrows while several are queued; the arrows page through the queue with wrap-around. The
// window class mixes it in and adds the template and the answers. Used on the UI thread.
class CDisplayAlertDialog {
public:
    CDisplayAlertDialog(CClient* client, CCallAlertQueue* queue);
    virtual ~CDisplayAlertDialog() = default;
    CDisplayAlertDialog(const CDisplayAlertDialog&) = delete;
    CDisplayAlertDialog& operator=(const CDisplayAlertDialog&) = delete;

    // Shows the current alert, or empty texts without one; marks its history record read.
    virtual void Update();
    // The caption for the current alert.
    virtual std::wstring GetCaptionTemplate() = 0;

    void Next();
    void Previous();
    // Finds the controls of `parent`, sets the window's texts and registers the controls with `positioner`.
    void SetTexts(plat::HWND parent, CControlPositioner& positioner);

protected:
    // The newest alert becomes current.
    void ResetToNewest();
    // The age on its own line: the received time's, with the sent time's while `withSent`.
    void ShowAge(bool withSent);

    CClient* const m_client;
    CCallAlertQueue* const m_queue;
    std::shared_ptr<CAlert> m_current;
    int m_index = 0;
    const conversation::SectionTexts m_texts;

private:
    void ShowMessageText();

    plat::HWND m_caption = nullptr;
    plat::HWND m_message = nullptr;
    plat::HWND m_age = nullptr;
    plat::HWND m_next = nullptr;
    plat::HWND m_previous = nullptr;
    plat::HWND m_counter = nullptr;
};
