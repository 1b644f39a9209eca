/*
 * Answers branding questions from settings taken at construction and loads the program's icon and
 * images from resources. The public image loaders differ only in the pair of resource numbers they
 * pass to LoadImage, which picks one of the two by the DPI flag. That flag is fixed in the
 * constructor, so an object gives the same form of an image for its whole life.
 */
#include "foundation/CCustomization.h"

#include "foundation/IconResource.h"
#include "platform/gdi/PngResource.h"
#include "platform/ui/ScreenDpi.h"

namespace {

constexpr int kHighDpi = 144;

}  // namespace

// The limit itself counts as high: 144 gives true, 143 gives false.
bool DetectHighDpi() {
    return plat::ScreenDpi() >= kHighDpi;
}

// The screen is asked once, here; a later change of its scaling does not reach this object. The
// language stays empty, not "en", until SetLanguage is called.
CCustomization::CCustomization()
    : m_settings(foundation::DefaultBrandingSettings()), m_highDpi(DetectHighDpi()), m_loaded(true) {}

void CCustomization::SetLanguage(const std::wstring& code) {
    m_language = code.empty() ? L"en" : code;
}

void CCustomization::SetNetworkName(const std::string& name) {
    m_networkName = name;
}

std::wstring CCustomization::GetProductName() const {
    return L"OrvanTeam";
}

std::wstring CCustomization::GetLegalNotice() const {
    return m_settings.legalNotice;
}

// There are no credits to show, so callers must cope with an empty text.
std::wstring CCustomization::GetCredits() const {
    return {};
}

std::wstring CCustomization::GetMainUrl(bool) const {
    return m_settings.mainUrl;
}

std::wstring CCustomization::GetReportUrl() const {
    return m_settings.reportUrl;
}

std::wstring CCustomization::GetAbuseReportHost() const {
    return m_settings.abuseReportHost;
}

std::wstring CCustomization::GetHelpUrl() const {
    return m_settings.helpUrl;
}

// Goes through GetHelpUrl, so both help links follow the same setting.
std::wstring CCustomization::GetHelpAudioUrl() const {
    return GetHelpUrl();
}

std::wstring CCustomization::GetSupportAddress() const {
    return m_settings.supportAddress;
}

std::wstring CCustomization::GetMapUrl() const {
    return m_settings.mapUrl;
}

// The caller's size decides here; the high-DPI flag plays no part.
plat::HICON CCustomization::LoadIcon(int width, int height) const {
    return foundation::LoadIconResource(foundation::kProgramIcon, width, height);
}

// The normal number comes first and the high-DPI one second. Both have the same type, so swapped
// arguments would compile unnoticed, and the order of the values is no guide: LoadPng342 passes
// 342 and 204, which loads 204 on a high-DPI screen and 342 on others.
plat::HBITMAP CCustomization::LoadImage(plat::WORD normal, plat::WORD highDpi, plat::COLORREF option) const {
    return plat::LoadPngResource(m_highDpi ? highDpi : normal, option, false);
}

plat::HBITMAP CCustomization::LoadPng342(plat::COLORREF option) const {
    return LoadImage(342, 204, option);
}
plat::HBITMAP CCustomization::LoadPng304(plat::COLORREF option) const {
    return LoadImage(304, 384, option);
}
plat::HBITMAP CCustomization::LoadPng334(plat::COLORREF option) const {
    return LoadImage(334, 335, option);
}
plat::HBITMAP CCustomization::LoadPng363(plat::COLORREF option) const {
    return LoadImage(363, 383, option);
}
plat::HBITMAP CCustomization::LoadPng1235(plat::COLORREF option) const {
    return LoadImage(1235, 332, option);
}
plat::HBITMAP CCustomization::LoadPng1234(plat::COLORREF option) const {
    return LoadImage(1234, 1233, option);
}
plat::HBITMAP CCustomization::LoadPng401(plat::COLORREF option) const {
    return LoadImage(401, 460, option);
}
// Resource 406 serves twice: as the normal form here and as the high-DPI form in LoadPng405.
// Replacing that image changes both.
plat::HBITMAP CCustomization::LoadPng406(plat::COLORREF option) const {
    return LoadImage(406, 407, option);
}
plat::HBITMAP CCustomization::LoadPng405(plat::COLORREF option) const {
    return LoadImage(405, 406, option);
}
plat::HBITMAP CCustomization::LoadPng222(plat::COLORREF option) const {
    return LoadImage(222, 382, option);
}
plat::HBITMAP CCustomization::LoadPng224(plat::COLORREF option) const {
    return LoadImage(224, 387, option);
}
plat::HBITMAP CCustomization::LoadPng226(plat::COLORREF option) const {
    return LoadImage(226, 389, option);
}
plat::HBITMAP CCustomization::LoadPng320(plat::COLORREF option) const {
    return LoadImage(320, 380, option);
}
plat::HBITMAP CCustomization::LoadPng302(plat::COLORREF option) const {
    return LoadImage(302, 378, option);
}
plat::HBITMAP CCustomization::LoadPng402(plat::COLORREF option) const {
    return LoadImage(402, 403, option);
}
plat::HBITMAP CCustomization::LoadPng251(plat::COLORREF option) const {
    return LoadImage(251, 391, option);
}
// Resource 206 is the normal large image and also the high-DPI small image below, so the two
// loaders share it.
plat::HBITMAP CCustomization::LoadBuddyLargeImage(plat::COLORREF option) const {
    return LoadImage(206, 372, option);
}
plat::HBITMAP CCustomization::LoadBuddySmallImage(plat::COLORREF option) const {
    return LoadImage(204, 206, option);
}
plat::HBITMAP CCustomization::LoadSpeakImage(plat::COLORREF option) const {
    return LoadImage(234, 370, option);
}
plat::HBITMAP CCustomization::LoadLockImage(plat::COLORREF option) const {
    return LoadImage(237, 371, option);
}
// Both forms use the same number, so the DPI flag makes no difference to this image; LoadArtwork1
// does likewise.
plat::HBITMAP CCustomization::LoadAboutLogo(plat::COLORREF option) const {
    return LoadImage(267, 267, option);
}
plat::HBITMAP CCustomization::LoadArtwork1(plat::COLORREF option) const {
    return LoadImage(258, 258, option);
}
