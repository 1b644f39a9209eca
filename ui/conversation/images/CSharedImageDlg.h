#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/toolkit/window/CDialogImpl.h"
#include "ui/conversation/images/CImageArea.h"
#include "ui/conversation/images/CTopHeader.h"
#include "ui/conversation/images/ImageBrowser.h"
#include "ui/conversation/images/ImageSaving.h"
#include "ui/conversation/images/ViewerLayout.h"
#include "ui/kit/dialogs/CDlgTemplate.h"

class CClient;
class CHistoryItemImage;
namespace BUDDY_ {
class CItem;
}
namespace kit {
class UiThread;
}

// The modal viewer of the shared pictures of one contact, or of one search, one at a time: a header with the
// sender, the time and the state, the picture, and the buttons to step through them, show the picture at its own
// size, save it and delete it. The main window runs it and deletes the picture shown last when it ends with
// kResultDelete. Used on the UI thread, but for OnImageArrived.
class CSharedImageDlg : public plat::CDialogImpl<CSharedImageDlg> {
public:
    static constexpr plat::WORD IDD = 360;
    static constexpr plat::INT_PTR kResultOk = 1;
    static constexpr plat::INT_PTR kResultCancel = 2;
    static constexpr plat::INT_PTR kResultDelete = 3;

    static constexpr int kSave = 361;
    static constexpr int kDelete = 1223;
    static constexpr int kPrevious = 1246;
    static constexpr int kNext = 1247;
    static constexpr int kNaturalSize = 1344;
    static constexpr int kHidden = 1225;
    static constexpr int kCounter = 1352;

    struct Services {
        CClient* client = nullptr;
        // Hands the pictures that arrive on other threads to the UI thread.
        kit::UiThread* uiThread = nullptr;
    };

    CSharedImageDlg(const Services& services, std::shared_ptr<CHistoryItemImage> image);

    // Whose pictures are browsed: the contact's, else those the search text finds; before the dialog runs.
    void SetContext(std::shared_ptr<BUDDY_::CItem> contact, std::wstring searchText);
    // Modal over `owner`: kResultOk, kResultCancel or kResultDelete; -1 when it could not be made.
    plat::INT_PTR DoModal(plat::HWND owner);
    std::shared_ptr<CHistoryItemImage> GetCurrentImage() const { return m_image; }

    // A picture complete in the history: one of the context's is added to the pictures browsed, once. From any
    // thread.
    void OnImageArrived(const std::shared_ptr<CHistoryItemImage>& image);
    void SetOffline(bool offline);
    void OnContactChanged(const std::shared_ptr<BUDDY_::CItem>& contact);
    // A record changed (a review applied): the picture shown is shown again.
    void OnImageChanged();

    const CTopHeader& Header() const { return m_header; }
    const CImageArea& Area() const { return m_area; }

    bool ProcessWindowMessage(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                              plat::LRESULT& result, plat::DWORD mapId) override;

private:
    void LoadTexts();
    void LoadImages();
    void Measure();
    void Layout();
    void FitNaturalSize();
    void Show(const std::shared_ptr<CHistoryItemImage>& image);
    void TimeOutReview(CHistoryItemImage& image) const;
    bool Matches(const CHistoryItemImage& image) const;
    void TakeArrivals();
    void Repaint();

    plat::LRESULT OnInitDialog(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnSize(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnSizing(plat::UINT, plat::WPARAM wParam, plat::LPARAM lParam, bool&);
    plat::LRESULT OnGetMinMaxInfo(plat::UINT, plat::WPARAM, plat::LPARAM lParam, bool& handled);
    // "«" or "»".
    plat::LRESULT OnStep(plat::WORD, plat::WORD id, plat::HWND, bool&);
    plat::LRESULT OnNaturalSize(plat::WORD, plat::WORD, plat::HWND, bool&);
    plat::LRESULT OnSave(plat::WORD, plat::WORD, plat::HWND, bool&);
    plat::LRESULT OnEnd(plat::WORD, plat::WORD id, plat::HWND, bool&);

    CClient* const m_client;
    kit::UiThread* const m_uiThread;
    std::shared_ptr<CHistoryItemImage> m_image;
    std::shared_ptr<BUDDY_::CItem> m_contact;
    std::wstring m_searchText;
    conversation::ImageBrowser m_browser;
    CTopHeader m_header;
    CImageArea m_area;
    conversation::ViewerMeasures m_measures;
    conversation::SaveFailureTexts m_saveFailure;
    CDlgTemplate<IDD> m_template;

    // The window the arrivals are posted for, and the pictures arrived but not yet taken; under m_arrivalLock.
    std::mutex m_arrivalLock;
    plat::HWND m_window = nullptr;
    std::vector<std::shared_ptr<CHistoryItemImage>> m_arrivals;
};
