#pragma once

#include <string>

#include "foundation/BrandingSettings.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Colour.h"
#include "platform/toolkit/icons/Icon.h"

// The one place where the windows get the product's name, its pages, the about-box texts, the program icon and the
// images of the window chrome. This edition carries no customisation: every getter gives its built-in value, and
// the only choice made is whether the screen wants the high-DPI images. Created once by the controller and shared;
// the getters read nothing that changes, so any thread may call them.
class CCustomization {
public:
    CCustomization();

    bool IsLoaded() const { return m_loaded; }
    bool IsHighDpi() const { return m_highDpi; }
    bool IsCustom() const { return false; }

    // An empty code means English, "en".
    void SetLanguage(const std::wstring& code);
    void SetNetworkName(const std::string& name);
    const std::wstring& GetLanguage() const { return m_language; }

    std::wstring GetProductName() const;
    std::wstring GetLegalNotice() const;
    std::wstring GetCredits() const;
    // The flag makes no difference here.
    std::wstring GetMainUrl(bool flag) const;
    std::wstring GetReportUrl() const;
    std::wstring GetHelpUrl() const;
    std::wstring GetHelpAudioUrl() const;
    std::wstring GetSupportAddress() const;
    std::wstring GetAbuseReportHost() const;
    // The map service's address, without a trailing "/": a location's map link is its place page there.
    std::wstring GetMapUrl() const;

    // The program icon at that size; null when it cannot be loaded. The caller destroys it.
    plat::HICON LoadIcon(int width, int height) const;

    // Each image in its normal or high-DPI form, null when it cannot be loaded; the caller deletes it. `option` is
    // the colour to lay the image onto, or CLR_NONE to keep its transparency.
    plat::HBITMAP LoadPng342(plat::COLORREF option) const;
    plat::HBITMAP LoadPng304(plat::COLORREF option) const;
    plat::HBITMAP LoadPng334(plat::COLORREF option) const;
    plat::HBITMAP LoadPng363(plat::COLORREF option) const;
    plat::HBITMAP LoadPng1235(plat::COLORREF option) const;
    plat::HBITMAP LoadPng1234(plat::COLORREF option) const;
    plat::HBITMAP LoadPng401(plat::COLORREF option) const;
    plat::HBITMAP LoadPng406(plat::COLORREF option) const;
    plat::HBITMAP LoadPng405(plat::COLORREF option) const;
    plat::HBITMAP LoadPng222(plat::COLORREF option) const;
    plat::HBITMAP LoadPng224(plat::COLORREF option) const;
    plat::HBITMAP LoadPng226(plat::COLORREF option) const;
    plat::HBITMAP LoadPng320(plat::COLORREF option) const;
    plat::HBITMAP LoadPng302(plat::COLORREF option) const;
    plat::HBITMAP LoadPng402(plat::COLORREF option) const;
    plat::HBITMAP LoadPng251(plat::COLORREF option) const;
    plat::HBITMAP LoadBuddyLargeImage(plat::COLORREF option) const;
    plat::HBITMAP LoadBuddySmallImage(plat::COLORREF option) const;
    plat::HBITMAP LoadSpeakImage(plat::COLORREF option) const;
    plat::HBITMAP LoadLockImage(plat::COLORREF option) const;
    plat::HBITMAP LoadAboutLogo(plat::COLORREF option) const;
    plat::HBITMAP LoadArtwork1(plat::COLORREF option) const;

private:
    plat::HBITMAP LoadImage(plat::WORD normal, plat::WORD highDpi, plat::COLORREF option) const;

    const BrandingSettings m_settings;
    std::wstring m_language;
    std::string m_networkName;
    const bool m_highDpi;
    const bool m_loaded;
};

// Whether the screen wants the high-DPI images: 144 dots per inch (150 %) or more.
bool DetectHighDpi();
