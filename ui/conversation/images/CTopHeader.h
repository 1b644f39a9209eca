#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/toolkit/text/Font.h"
#include "ui/conversation/images/BufferedPanel.h"
#include "ui/conversation/images/ImageHeaderTexts.h"
#include "ui/kit/drawing/CAnimation.h"

class CClient;
class CHistoryItemImage;
namespace BUDDY_ {
class CItem;
}

// The viewer's header over the picture: the sender's status icon, then three lines, the picture's title in bold, the
// time since it was taken with its direction mark and source, and its delivery or review state. A received picture
// it is given counts as seen. Used on the UI thread.
class CTopHeader : public BufferedPanel {
public:
    static constexpr const wchar_t* kClassName = L"CTopHeader";
    static constexpr int kOfflineFrame = 1;

    explicit CTopHeader(CClient* client);
    ~CTopHeader() override;
    CTopHeader(const CTopHeader&) = delete;
    CTopHeader& operator=(const CTopHeader&) = delete;

    plat::HWND Create(plat::HWND parent, const plat::RECT& rect);
    void SetImage(const std::shared_ptr<CHistoryItemImage>& image);
    // Repaints when it changes.
    void SetOffline(bool offline);
    // Repaints when `contact` sent the picture shown.
    void OnContactChanged(const std::shared_ptr<BUDDY_::CItem>& contact);

    const std::shared_ptr<BUDDY_::CItem>& GetSender() const { return m_sender; }
    // The lines as painted now: the title, the time with the source, the state (empty for none).
    std::wstring TitleLine() const;
    std::wstring TimeLine() const;
    std::wstring StatusLine() const;
    // The frame of the status-icon strip painted for the sender.
    int IconFrame() const;

protected:
    void OnCreate() override;
    void PaintBuffer(plat::HDC dc, const plat::RECT& client) override;

private:
    void FindSender();
    void MarkSeen();
    void PaintLines(plat::HDC dc, const plat::RECT& area);

    CClient* const m_client;
    const conversation::ImageHeaderTexts m_texts;
    std::map<std::wstring, std::wstring> m_names;
    std::shared_ptr<CHistoryItemImage> m_image;
    std::shared_ptr<BUDDY_::CItem> m_sender;
    CAnimation m_statusIcons;
    CAnimation m_directionMarks;
    plat::HFONT m_font = nullptr;
    plat::HFONT m_boldFont = nullptr;
    bool m_offline = false;
};
