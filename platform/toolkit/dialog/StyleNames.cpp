/*
 * Turns a written list of style names into the number those names stand for. A fixed table pairs
 * each name with its constant, and the parser cuts the text at each bar, trims the piece, looks it
 * up and merges its bits into the result. One name that the table lacks makes the whole parse
 * fail, so a caller never gets a partial value. The table is filled during static initialization,
 * so the parser must not be called from another file's static initializers.
 */
#include "platform/toolkit/dialog/StyleNames.h"

#include <charconv>
#include <map>
#include <string>

#include "platform/toolkit/controls/ComboBox.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/controls/Edit.h"
#include "platform/toolkit/controls/ListViewStyles.h"
#include "platform/toolkit/controls/StatusBar.h"
#include "platform/toolkit/controls/Trackbar.h"
#include "platform/toolkit/controls/UpDown.h"
#include "platform/toolkit/dialog/DialogTemplate.h"
#include "platform/ui/WindowStyles.h"

namespace plat {
namespace {

// The # operator takes the argument's spelling before any macro expansion, so the key is the name
// as written here even if the constant is itself a macro.
#define TALVIK_STYLE(name) \
    { #name, name }

// The keys are views of string literals, which live as long as the program. Ordinary, extended and
// control styles share this one table, and a parsed value does not tell which kind its names were,
// so the caller must keep extended styles in a text of their own. A name has to be added here
// before a template can use it.
const std::map<std::string_view, DWORD> kStyles = {
    TALVIK_STYLE(WS_POPUP),
    TALVIK_STYLE(WS_CHILD),
    TALVIK_STYLE(WS_MINIMIZE),
    TALVIK_STYLE(WS_VISIBLE),
    TALVIK_STYLE(WS_DISABLED),
    TALVIK_STYLE(WS_CLIPSIBLINGS),
    TALVIK_STYLE(WS_CLIPCHILDREN),
    TALVIK_STYLE(WS_MAXIMIZE),
    TALVIK_STYLE(WS_CAPTION),
    TALVIK_STYLE(WS_BORDER),
    TALVIK_STYLE(WS_DLGFRAME),
    TALVIK_STYLE(WS_VSCROLL),
    TALVIK_STYLE(WS_HSCROLL),
    TALVIK_STYLE(WS_SYSMENU),
    TALVIK_STYLE(WS_THICKFRAME),
    TALVIK_STYLE(WS_GROUP),
    TALVIK_STYLE(WS_TABSTOP),
    TALVIK_STYLE(WS_MINIMIZEBOX),
    TALVIK_STYLE(WS_MAXIMIZEBOX),
    TALVIK_STYLE(WS_EX_DLGMODALFRAME),
    TALVIK_STYLE(WS_EX_NOPARENTNOTIFY),
    TALVIK_STYLE(WS_EX_TOPMOST),
    TALVIK_STYLE(WS_EX_TRANSPARENT),
    TALVIK_STYLE(WS_EX_TOOLWINDOW),
    TALVIK_STYLE(WS_EX_WINDOWEDGE),
    TALVIK_STYLE(WS_EX_CLIENTEDGE),
    TALVIK_STYLE(WS_EX_CONTROLPARENT),
    TALVIK_STYLE(WS_EX_STATICEDGE),
    TALVIK_STYLE(WS_EX_APPWINDOW),
    TALVIK_STYLE(DS_FIXEDSYS),
    TALVIK_STYLE(DS_SETFONT),
    TALVIK_STYLE(DS_MODALFRAME),
    TALVIK_STYLE(DS_CONTROL),
    TALVIK_STYLE(DS_CENTER),
    TALVIK_STYLE(DS_CENTERMOUSE),
    TALVIK_STYLE(BS_PUSHBUTTON),
    TALVIK_STYLE(BS_DEFPUSHBUTTON),
    TALVIK_STYLE(BS_OWNERDRAW),
    TALVIK_STYLE(BS_CHECKBOX),
    TALVIK_STYLE(BS_AUTOCHECKBOX),
    TALVIK_STYLE(BS_MULTILINE),
    TALVIK_STYLE(BS_RADIOBUTTON),
    TALVIK_STYLE(BS_GROUPBOX),
    TALVIK_STYLE(BS_AUTORADIOBUTTON),
    TALVIK_STYLE(SS_LEFT),
    TALVIK_STYLE(SS_CENTER),
    TALVIK_STYLE(SS_ICON),
    TALVIK_STYLE(SS_NOPREFIX),
    TALVIK_STYLE(ES_MULTILINE),
    TALVIK_STYLE(ES_AUTOHSCROLL),
    TALVIK_STYLE(ES_CENTER),
    TALVIK_STYLE(ES_RIGHT),
    TALVIK_STYLE(ES_PASSWORD),
    TALVIK_STYLE(ES_AUTOVSCROLL),
    TALVIK_STYLE(ES_NOHIDESEL),
    TALVIK_STYLE(ES_READONLY),
    TALVIK_STYLE(ES_WANTRETURN),
    TALVIK_STYLE(ES_NUMBER),
    TALVIK_STYLE(CBS_DROPDOWN),
    TALVIK_STYLE(CBS_DROPDOWNLIST),
    TALVIK_STYLE(CBS_AUTOHSCROLL),
    TALVIK_STYLE(CBS_SORT),
    TALVIK_STYLE(CBS_HASSTRINGS),
    TALVIK_STYLE(TBS_AUTOTICKS),
    TALVIK_STYLE(TBS_VERT),
    TALVIK_STYLE(TBS_BOTH),
    TALVIK_STYLE(TBS_NOTICKS),
    TALVIK_STYLE(UDS_WRAP),
    TALVIK_STYLE(UDS_SETBUDDYINT),
    TALVIK_STYLE(UDS_ALIGNRIGHT),
    TALVIK_STYLE(UDS_ALIGNLEFT),
    TALVIK_STYLE(UDS_AUTOBUDDY),
    TALVIK_STYLE(UDS_ARROWKEYS),
    TALVIK_STYLE(UDS_HORZ),
    TALVIK_STYLE(UDS_NOTHOUSANDS),
    TALVIK_STYLE(UDS_HOTTRACK),
    TALVIK_STYLE(SBARS_SIZEGRIP),
    TALVIK_STYLE(LVS_REPORT),
    TALVIK_STYLE(LVS_SINGLESEL),
    TALVIK_STYLE(LVS_SHOWSELALWAYS),
    TALVIK_STYLE(LVS_NOCOLUMNHEADER),
    TALVIK_STYLE(LVS_OWNERDRAWFIXED),
    TALVIK_STYLE(LVS_OWNERDATA),
};

#undef TALVIK_STYLE

// Strips spaces and tabs only; a line break stays part of the name and makes its lookup fail. Text
// of nothing but blanks gives an empty view.
std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

// Lookup is case-sensitive. Empty text skips the loop and gives 0, which is a valid value and not
// the same as the empty optional.
std::optional<DWORD> ParseStyleNames(std::string_view names) {
    DWORD style = 0;
    while (!names.empty()) {
        // For "WS_CHILD | WS_TABSTOP" the bar is at 9: "WS_CHILD " is trimmed and looked up, and "
        // WS_TABSTOP" is left for the next pass, which finds no bar and takes the rest.
        const auto bar = names.find('|');
        const std::string_view name = Trim(names.substr(0, bar));
        names = bar == std::string_view::npos ? std::string_view{} : names.substr(bar + 1);
        auto it = kStyles.find(name);
        // An empty piece, as in "| WS_CHILD", fails here too. Text that ends right after a bar
        // passes, because nothing is left to loop over.
        if (it == kStyles.end()) {
            return std::nullopt;
        }
        // OR rather than addition, so repeated names or names with bits in common do no harm.
        style |= it->second;
    }
    return style;
}

}  // namespace plat
