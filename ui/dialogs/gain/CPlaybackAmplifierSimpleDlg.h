#pragma once

#include <deque>
#include <memory>
#include <string>

#include "platform/toolkit/window/CDialogImpl.h"
#include "ui/dialogs/gain/GainBackBuffer.h"
#include "ui/kit/controls/CControlPositioner.h"
#include "ui/kit/dialogs/CDlgTemplate.h"

class CClient;
class CHistoryItem;
class CMessageFromHistory;
class ISoundBufferPlayCallbackDefaultImpl;

namespace BUDDY_ {
class CItem;
}
namespace MESSAGING {
class CMessageBase;
}
namespace kit {
class UiThread;
}

namespace dialogs {
class GainTestLoader;
}

// The modal dialog (template 400, every control placed by code) in which the user sets one contact's playback gain
// from -20 to +20 dB: the slider stores it in the contact list at once, so that a message playing meanwhile changes
// loudness; Cancel stores the gain of the opening again, OK keeps the new one. Test plays one of the contact's
// stored incoming voice messages and Stop ends it. The history's answers and the end of the playback come on other
// threads: they are posted to the UI thread and reach the dialog through a weak pointer, so that nothing runs after
// it closed. Made, run and destroyed on the UI thread, held by shared pointer while it runs.
class CPlaybackAmplifierSimpleDlg : public plat::CDialogImpl<CPlaybackAmplifierSimpleDlg>,
                                    public std::enable_shared_from_this<CPlaybackAmplifierSimpleDlg> {
public:
    static constexpr plat::WORD IDD = 400;
    static constexpr int kCaption = 1245;
    static constexpr int kValue = 1374;
    static constexpr int kSlider = 1373;
    static constexpr int kTest = 1035;
    static constexpr plat::UINT UM_TEST_READY = plat::WM_USER + 10;

    // Collects the contact's stored voice messages that a test can play; `ui` outlives the dialog's posts.
    CPlaybackAmplifierSimpleDlg(CClient* client, kit::UiThread& ui, std::shared_ptr<BUDDY_::CItem> contact);
    ~CPlaybackAmplifierSimpleDlg() override;

    // Modal over `parent`: IDOK or IDCANCEL, -1 when it could not be made.
    plat::INT_PTR Run(plat::HWND parent);

    int GetMinimumWidth() const { return m_minimumWidth; }
    bool IsTesting() const { return m_playing; }
    // The forwarder of the test that plays, for the end of its playback.
    const std::shared_ptr<ISoundBufferPlayCallbackDefaultImpl>& GetEndForwarder() const { return m_forwarder; }

    bool ProcessWindowMessage(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                              plat::LRESULT& result, plat::DWORD mapId) override;

private:
    plat::LRESULT OnInitDialog(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnDestroy(plat::UINT, plat::WPARAM, plat::LPARAM, bool& handled);
    plat::LRESULT OnHScroll(plat::UINT, plat::WPARAM, plat::LPARAM lParam, bool& handled);
    plat::LRESULT OnTestReady(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnSizing(plat::UINT, plat::WPARAM wParam, plat::LPARAM lParam, bool&);
    plat::LRESULT OnSize(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnPaint(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnEraseBackground(plat::UINT, plat::WPARAM, plat::LPARAM, bool&) { return 1; }
    plat::LRESULT OnTest(plat::WORD, plat::WORD, plat::HWND, bool&);
    plat::LRESULT OnOk(plat::WORD, plat::WORD, plat::HWND, bool&);
    plat::LRESULT OnCancel(plat::WORD, plat::WORD, plat::HWND, bool&);

    void SetTexts();
    void PlaceControls();
    void AnchorControls();
    void ShowGain(int gain);
    void StoreGain(int gain);
    void LoadNextCandidate();
    void OnTestLoaded(const std::shared_ptr<MESSAGING::CMessageBase>& message, bool failed);
    void StartTest();
    void StopTest();
    void OnTestEnded(int run);
    void ShowTestButton(bool playing);
    std::wstring Text(const char* section, const char* key, const wchar_t* fallback) const;

    CDlgTemplate<IDD> m_template;
    CClient* const m_client;
    kit::UiThread& m_ui;
    const std::shared_ptr<BUDDY_::CItem> m_contact;
    int m_openingGain = 0;
    int m_minimumWidth = 300;
    std::deque<std::shared_ptr<CHistoryItem>> m_candidates;
    std::shared_ptr<dialogs::GainTestLoader> m_loader;
    std::shared_ptr<CMessageFromHistory> m_test;
    std::shared_ptr<ISoundBufferPlayCallbackDefaultImpl> m_forwarder;
    bool m_playing = false;
    // Counts the tests started, so that the end of one stopped before reaches no later one.
    int m_testRun = 0;
    std::wstring m_testText;
    std::wstring m_stopText;
    CControlPositioner m_positioner;
    dialogs::GainBackBuffer m_backBuffer;
};
