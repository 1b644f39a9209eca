/*
 * Keeps the current promotion text under a lock and remembers closed texts by their digest. Take
 * asks the settings whether the text was closed before and stores it or an empty one; Close
 * empties it and adds its digest to the settings, which the next Take of the same text finds.
 */
#include "ui/shell/frame/PromoBanner.h"

#include <utility>

#include "foundation/CLogger.h"
#include "foundation/CUserSettings.h"
#include "foundation/HexMd5.h"
#include "foundation/vocabulary/TextConvert.h"

namespace shell {

namespace {

constexpr const wchar_t* kPromoTag = L"PROMO";
constexpr std::size_t kLoggedLength = 50;

}  // namespace

// Changing the encoding or the hash would make the digests already in the settings match no text,
// and closed banners would come back.
std::string PromoDigest(const std::wstring& text) {
    const std::string bytes = WideToUtf8(text);
    return Md5Hex(bytes.data(), bytes.size());
}

void PromoBanner::Take(const std::wstring& text, bool closable, const CUserSettings& settings, CLogger* log,
                       const LogTexts& texts) {
    const bool closedBefore = settings.IsPromoViewed(PromoDigest(text));
    LogTag(log, kPromoTag, 0, closedBefore ? texts.closedBefore : texts.neverClosed, text.substr(0, kLoggedLength));
    // The lock covers the members only; the settings and the log are called before it is taken.
    const std::lock_guard guard(m_lock);
    m_text = closedBefore ? std::wstring() : text;
    m_closable = closable;
}

void PromoBanner::Close(CUserSettings& settings, CLogger* log) {
    std::wstring text;
    {
        const std::lock_guard guard(m_lock);
        // Taking the text out and emptying it is one step under the lock, so no reader or second
        // Close sees the text in between.
        text = std::exchange(m_text, std::wstring());
    }
    settings.AddViewedPromo(PromoDigest(text));
    LogTag(log, kPromoTag, 0, L"Closing promo banner %s", text.substr(0, kLoggedLength));
}

std::wstring PromoBanner::GetText() const {
    const std::lock_guard guard(m_lock);
    return m_text;
}

bool PromoBanner::IsClosable() const {
    const std::lock_guard guard(m_lock);
    return m_closable;
}

}  // namespace shell
