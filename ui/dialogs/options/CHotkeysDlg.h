#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/toolkit/window/CContainedWindow.h"
#include "ui/dialogs/options/HotKeyCapture.h"
#include "ui/dialogs/options/HotKeyRows.h"
#include "ui/dialogs/options/HotKeyText.h"
#include "ui/kit/dialogs/CPageDlg.h"

class CHotKeyManager;
class IHotKeyData;
class IHotKeyHost;

namespace NAdvOpt {

// The options page of the global hot keys: push-to-talk, handsfree, repeat, talk to the active conversation and,
// with polyphony, the mixing switch, each captured by pressing it (keys, mouse buttons or a learnt HID button), and
// the favourites' key family. While the page exists the action keys are not registered, so that pressing them only
// feeds the capture; the page's end stores and registers them again. Used on the UI thread.
class CHotkeysDlg : public CPageDlgImpl<216> {
public:
    static constexpr int kPageId = 103;
    // Posted by the hot-key manager once it learnt a HID button.
    static constexpr plat::UINT UM_HID_LEARNT = 0x442;

    // Without the services' hot-key host the page still edits and stores the keys but registers none.
    explicit CHotkeysDlg(const PageServices& services);

    void Load() override;
    bool Apply() override;
    void Localise() override;

    bool ProcessWindowMessage(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                              plat::LRESULT& result, plat::DWORD mapId) override;

private:
    // A row's state: its Set button, subclassed into the alternate map of the row's id, the key being edited, the
    // key Apply kept (or Load found) and whether the hot-key manager said the edited key cannot be registered.
    struct Row {
        const HotKeyRow* ids;
        std::unique_ptr<plat::CContainedWindow> button;
        std::shared_ptr<IHotKeyData> edited;
        std::shared_ptr<IHotKeyData> result;
        bool unavailable = false;
    };

    CHotKeyManager* Manager() const;
    bool CanRegister(const std::shared_ptr<IHotKeyData>& key) const;
    Row* RowOfCheck(int id);
    Row* RowOfSet(int id);
    Row* Capturing();
    std::wstring KeyText(const std::shared_ptr<IHotKeyData>& key) const;
    std::wstring RowText(const Row& row) const;
    void ReadTexts();
    void FillFavourites();
    void MoveFavouritesDown();
    void RefreshRows();
    void StopCaptureInput();
    void StartCapture(Row& row);
    void ShowCapture();
    bool Conflicts(const Row& row, const std::shared_ptr<IHotKeyData>& key);
    bool ValidateAndStore(Row& row, const std::shared_ptr<IHotKeyData>& key);
    void CompleteCapture(const std::shared_ptr<IHotKeyData>& key);
    void OnMouseButton(plat::UINT virtualKey, bool pressed);
    void StoreAndRegister();
    void RegisterFavourites(int mode);

    plat::LRESULT OnInitDialog(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnCheck(plat::WORD, plat::WORD id, plat::HWND, bool& handled);
    plat::LRESULT OnSet(plat::WORD, plat::WORD id, plat::HWND, bool& handled);
    plat::LRESULT OnFavourites(plat::WORD, plat::WORD, plat::HWND, bool&);
    plat::LRESULT OnHidLearnt(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnDestroy(plat::UINT, plat::WPARAM, plat::LPARAM, bool& handled);
    template <int R>
    plat::LRESULT OnSetButtonCode(plat::UINT, plat::WPARAM, plat::LPARAM, bool& handled);
    template <int R>
    plat::LRESULT OnSetButtonKey(plat::UINT message, plat::WPARAM wParam, plat::LPARAM, bool& handled);

    IHotKeyHost* const m_host;
    std::vector<Row> m_rows;
    bool m_polyphony = false;
    int m_capturing = 0;  // the capturing row's id, 0 for none
    HotKeyCapture m_capture;
    HotKeyWords m_words;
    std::wstring m_disabled;
    std::wstring m_conflict;
    std::wstring m_set;
    std::wstring m_cancel;
    std::wstring m_prompt;
};

}  // namespace NAdvOpt
