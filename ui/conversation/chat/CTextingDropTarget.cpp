/*
 * Settles on entry what a drag brings, holds it as a payload and an effect, and acts on it when
 * the drop comes. DragEnter fills both fields from the data object; DragOver and Drop read the
 * fields and never look at the data again, so DragEnter has to come first. A refused drag leaves
 * the payload empty and the effect at DROPEFFECT_NONE. DragLeave and a completed Drop clear both.
 */
#include "ui/conversation/chat/CTextingDropTarget.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "foundation/vocabulary/TextConvert.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/controls/Edit.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"

using namespace plat;

namespace {

constexpr std::array<std::wstring_view, 3> kImageExtensions = {L".jpeg", L".jpg", L".png"};

bool IsImagePath(const std::wstring& path) {
    // The limits count UTF-8 bytes, not wide characters: "a.png" has 5 and is refused, "/a.png"
    // has 6 and passes.
    const std::size_t bytes = WideToUtf8(path).size();
    if (bytes < CTextingDropTarget::kMinPath || bytes > CTextingDropTarget::kMaxPath) {
        return false;
    }
    const std::size_t dot = path.rfind(L'.');
    if (dot == std::wstring::npos) {
        return false;
    }
    std::wstring extension = path.substr(dot);
    // Lowers ASCII letters alone, independent of the locale, so ".PNG" matches ".png".
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; });
    return std::find(kImageExtensions.begin(), kImageExtensions.end(), extension) != kImageExtensions.end();
}

HRESULT Report(DWORD* effect, DWORD value) {
    if (effect) {
        *effect = value;
    }
    return S_OK;
}

}  // namespace

HRESULT CTextingDropTarget::DragEnter(const IDataObject* data, DWORD, POINTL, DWORD* effect) {
    Forget();
    // A picture file wins over text carried by the same drag; the text is tried when no picture
    // path was found.
    if (data && !TakeImageFile(*data)) {
        TakeText(*data);
    }
    return Report(effect, m_effect);
}

bool CTextingDropTarget::TakeImageFile(const IDataObject& data) {
    std::vector<std::wstring> paths;
    if (!data.GetFiles(paths)) {
        return false;
    }
    const auto image = std::find_if(paths.begin(), paths.end(), IsImagePath);
    if (image == paths.end()) {
        return false;
    }
    if (m_host.GetPermissions().image) {
        m_payload = *image;
        m_effect = kEffectImage;
    }
    // True even when images are not permitted: DragEnter then does not fall back to the text, and
    // the drag is refused as a whole.
    return true;
}

bool CTextingDropTarget::TakeText(const IDataObject& data) {
    std::wstring text;
    if (!data.GetUnicodeText(text)) {
        std::string narrow;
        if (data.GetText(narrow)) {
            text = Utf8ToWide(narrow);
        }
    }
    if (text.empty()) {
        return false;
    }
    if (m_host.GetPermissions().InputBox()) {
        m_payload = std::move(text);
        m_effect = kEffectText;
    }
    return true;
}

HRESULT CTextingDropTarget::DragOver(DWORD, POINTL point, DWORD* effect) {
    if (m_effect == kEffectText) {
        // Equal start and end give an empty selection, so the caret shows where the text would go.
        const std::size_t at = CharacterAt(point);
        SendMessage(m_inputBox, EM_SETSEL, at, static_cast<LPARAM>(at));
    }
    return Report(effect, m_effect);
}

HRESULT CTextingDropTarget::DragLeave() {
    Forget();
    return S_OK;
}

HRESULT CTextingDropTarget::Drop(const IDataObject*, DWORD, POINTL point, DWORD* effect) {
    // Covers a refused drag as well as a drop without a DragEnter; `effect` is left unwritten.
    if (m_payload.empty()) {
        return E_INVALIDARG;
    }
    if (m_effect == kEffectImage) {
        m_host.ShareImage(m_payload);
    } else if (m_effect == kEffectText) {
        InsertText(point);
    }
    // Clearing comes before the report, so a completed drop answers DROPEFFECT_NONE. A source that
    // deletes its text after DROPEFFECT_MOVE therefore keeps it.
    Forget();
    return Report(effect, m_effect);
}

std::size_t CTextingDropTarget::CharacterAt(POINTL point) const {
    POINT client{point.x, point.y};
    ScreenToClient(m_inputBox, &client);
    // The message takes client coordinates and answers with the character index in the low word
    // and the line in the high word.
    const LRESULT answer = SendMessage(m_inputBox, EM_CHARFROMPOS, 0, MAKELPARAM(client.x, client.y));
    return LOWORD(static_cast<std::uintptr_t>(answer));
}

void CTextingDropTarget::InsertText(POINTL point) {
    std::wstring text = GetWindowText(m_inputBox);
    if (text.empty()) {
        text = m_payload;
    } else {
        // With "abcd" in the box and the pointer at character 2, a payload "X" gives "abXcd". The
        // minimum keeps the index within the text, since insert throws past its end.
        text.insert(std::min(CharacterAt(point), text.size()), m_payload);
    }
    m_host.SetDraft(text);
}

void CTextingDropTarget::Forget() {
    m_payload.clear();
    m_effect = DROPEFFECT_NONE;
}
