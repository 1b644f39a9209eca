#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Messages.h"

namespace plat {

// Dialog styles.
// The template's font is the system's fixed-pitch one where it names none; ours always names one.
constexpr DWORD DS_FIXEDSYS = 0x0008;
constexpr DWORD DS_SETFONT = 0x0040;
constexpr DWORD DS_MODALFRAME = 0x0080;
constexpr DWORD DS_CONTROL = 0x0400;
constexpr DWORD DS_CENTER = 0x0800;
constexpr DWORD DS_CENTERMOUSE = 0x1000;

struct DialogItemTemplate {
    std::wstring className;
    WORD id = 0;
    std::wstring text;
    DWORD style = 0;  // WS_CHILD is implied
    DWORD exStyle = 0;
    RECT rect;  // left, top, right and bottom in dialog units
};

struct DialogFontTemplate {
    WORD pointSize = 8;
    WORD weight = 400;
    bool italic = false;
    std::wstring face;
};

// A dialog template as data, to build in memory or to read from a resource; the font counts only with DS_SETFONT.
struct DialogTemplate {
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect;  // in dialog units; the size is the client area's
    std::wstring caption;
    std::optional<DialogFontTemplate> font;
    std::vector<DialogItemTemplate> items;
};

// The template resources/DIALOG/<id>.json: {"style": "WS_POPUP | DS_SETFONT ...", "exStyle": ..., "rect": [x, y,
// cx, cy], "caption": ..., "font": {"size": 9, "weight": 400, "italic": false, "face": ...}, "controls": [{"class":
// "BUTTON", "id": 1, "text": "OK", "style": ..., "exStyle": ..., "rect": [x, y, cx, cy]}]}; styles are numbers or
// names joined by "|". Empty, with ERROR_RESOURCE_NAME_NOT_FOUND or ERROR_INVALID_DATA, when missing or malformed.
std::optional<DialogTemplate> LoadDialogTemplate(WORD id);
std::optional<DialogTemplate> ParseDialogTemplate(std::string_view json);

}  // namespace plat
