#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Accessibility.h"
#include "platform/ui/Messages.h"

// Drag and drop onto the program's windows: a window registers a drop target, and the presenter hands it what the
// display's drags bring, as a data object of the formats the program reads. Headless, tests call a target directly.
namespace plat {

constexpr DWORD DROPEFFECT_NONE = 0;
constexpr DWORD DROPEFFECT_COPY = 1;
constexpr DWORD DROPEFFECT_MOVE = 2;
constexpr DWORD DROPEFFECT_LINK = 4;

constexpr HRESULT DRAGDROP_E_NOTREGISTERED = static_cast<HRESULT>(0x80040100);
constexpr HRESULT DRAGDROP_E_ALREADYREGISTERED = static_cast<HRESULT>(0x80040101);
constexpr HRESULT DRAGDROP_E_INVALIDHWND = static_cast<HRESULT>(0x80040102);

struct POINTL {
    LONG x = 0;
    LONG y = 0;
};

// What a drag carries, in the formats the program reads.
class IDataObject {
public:
    virtual ~IDataObject() = default;
    // CF_HDROP: the paths of the dragged files, in order; false when the drag offers none.
    virtual bool GetFiles(std::vector<std::wstring>& paths) const = 0;
    // CF_UNICODETEXT; false when the drag offers none.
    virtual bool GetUnicodeText(std::wstring& text) const = 0;
    // CF_TEXT (its bytes as UTF-8); false when the drag offers none.
    virtual bool GetText(std::string& text) const = 0;
};

// A data object holding what it was given.
class DropData final : public IDataObject {
public:
    std::optional<std::vector<std::wstring>> files;
    std::optional<std::wstring> unicodeText;
    std::optional<std::string> text;

    bool GetFiles(std::vector<std::wstring>& paths) const override;
    bool GetUnicodeText(std::wstring& out) const override;
    bool GetText(std::string& out) const override;
};

// What a window does with drags over it; `point` is in screen coordinates, `effect` what the source allows on the
// way in and what the target chose on the way out. Called on the window's thread.
class IDropTarget {
public:
    virtual ~IDropTarget() = default;
    virtual HRESULT DragEnter(const IDataObject* data, DWORD keys, POINTL point, DWORD* effect) = 0;
    virtual HRESULT DragOver(DWORD keys, POINTL point, DWORD* effect) = 0;
    virtual HRESULT DragLeave() = 0;
    virtual HRESULT Drop(const IDataObject* data, DWORD keys, POINTL point, DWORD* effect) = 0;
};

// S_OK; DRAGDROP_E_INVALIDHWND for no window, DRAGDROP_E_ALREADYREGISTERED when it has a target, E_INVALIDARG for
// no target.
HRESULT RegisterDragDrop(HWND window, std::shared_ptr<IDropTarget> target);
// S_OK; DRAGDROP_E_NOTREGISTERED for a window without a target.
HRESULT RevokeDragDrop(HWND window);
// The target registered for `window` or, when it has none, for the nearest of its ancestors that has one; null for
// none. A target of a destroyed window is forgotten.
std::shared_ptr<IDropTarget> FindDropTarget(HWND window);

}  // namespace plat
