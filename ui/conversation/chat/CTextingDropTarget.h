#pragma once

#include <string>

#include "platform/ui/DragDrop.h"
#include "ui/conversation/chat/TextingPermissions.h"

// What the input box's drops reach of the chat window.
class ITextingDropHost {
public:
    virtual ~ITextingDropHost() = default;
    // What the current conversation's contact may be sent.
    virtual conversation::TextingPermissions GetPermissions() = 0;
    // Shares the picture at `path` with the current conversation's contact; nothing for a contact gone from the list.
    virtual void ShareImage(const std::wstring& path) = 0;
    // Makes `text` the current conversation's draft and the box's text; false, changing nothing, without a current
    // conversation.
    virtual bool SetDraft(const std::wstring& text) = 0;
};

// The drop target of the chat window's input box: a JPEG or PNG file dropped on it is shared with the current
// contact, a text goes into the box at the character under the pointer. A drag that the current contact may not be
// sent is refused. UI thread.
class CTextingDropTarget final : public plat::IDropTarget {
public:
    // The effects the target chooses.
    static constexpr plat::DWORD kEffectText = plat::DROPEFFECT_MOVE;
    static constexpr plat::DWORD kEffectImage = plat::DROPEFFECT_LINK;
    // A dropped file's path counts from 6 to PATH_MAX - 1 bytes.
    static constexpr std::size_t kMinPath = 6;
    static constexpr std::size_t kMaxPath = 4095;

    CTextingDropTarget(ITextingDropHost& host, plat::HWND inputBox) : m_host(host), m_inputBox(inputBox) {}

    plat::HRESULT DragEnter(const plat::IDataObject* data, plat::DWORD keys, plat::POINTL point,
                            plat::DWORD* effect) override;
    plat::HRESULT DragOver(plat::DWORD keys, plat::POINTL point, plat::DWORD* effect) override;
    plat::HRESULT DragLeave() override;
    plat::HRESULT Drop(const plat::IDataObject* data, plat::DWORD keys, plat::POINTL point,
                       plat::DWORD* effect) override;

private:
    bool TakeImageFile(const plat::IDataObject& data);
    bool TakeText(const plat::IDataObject& data);
    // The character of the input box under `point` (screen coordinates).
    std::size_t CharacterAt(plat::POINTL point) const;
    void InsertText(plat::POINTL point);
    void Forget();

    ITextingDropHost& m_host;
    const plat::HWND m_inputBox;
    plat::DWORD m_effect = plat::DROPEFFECT_NONE;
    std::wstring m_payload;
};
