#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Messages.h"

// The common file dialogs: GTK's file chooser, modal to the calling window, on a display; headless, a responder that
// tests set answers, and without one the dialog answers "cancelled" at once.
namespace plat {

constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

// CommDlgExtendedError codes.
constexpr DWORD FNERR_INVALIDFILENAME = 0x3002;
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

struct OPENFILENAME {
    HWND hwndOwner = nullptr;
    // Pairs of zero-ended texts, a filter's name and its patterns separated by ";" ("*.*" is every file), ended by
    // an empty text; null for none.
    const wchar_t* lpstrFilter = nullptr;
    // The filter shown first, counted from 1 (0 as 1); set to the chosen one.
    DWORD nFilterIndex = 0;
    // The file name (or path) to start with, zero-ended; set to the chosen path. Holds `nMaxFile` characters.
    wchar_t* lpstrFile = nullptr;
    DWORD nMaxFile = 0;
    const wchar_t* lpstrInitialDir = nullptr;
    const wchar_t* lpstrTitle = nullptr;
    DWORD Flags = 0;
    // Added, after a ".", to a chosen name that has no extension.
    const wchar_t* lpstrDefExt = nullptr;
};

// Called on the owner's thread, which must be the one that runs GTK where there is a display. True once the user
// chose a file; false when cancelled, or failed with CommDlgExtendedError telling why (0 for cancelled;
// FNERR_INVALIDFILENAME for a starting name with a character no file name may hold or of more than NAME_MAX bytes).
bool GetOpenFileName(OPENFILENAME* ofn);
bool GetSaveFileName(OPENFILENAME* ofn);
DWORD CommDlgExtendedError();

// What a dialog asks the user, as a responder sees it.
struct FileDialogRequest {
    bool save = false;
    HWND owner = nullptr;
    std::wstring title;
    std::vector<std::pair<std::wstring, std::wstring>> filters;  // name, patterns
    DWORD filterIndex = 1;
    std::wstring folder;
    std::wstring name;
    std::wstring defaultExtension;
    DWORD flags = 0;
};

// The path the user chooses, nothing for a cancelled dialog.
using FileDialogResponder = std::function<std::optional<std::wstring>(const FileDialogRequest&)>;

// For the lifetime of a scope, every file dialog of the process is answered by `responder` in place of the user.
class ScopedFileDialogResponder {
public:
    explicit ScopedFileDialogResponder(FileDialogResponder responder);
    ~ScopedFileDialogResponder();
    ScopedFileDialogResponder(const ScopedFileDialogResponder&) = delete;
    ScopedFileDialogResponder& operator=(const ScopedFileDialogResponder&) = delete;

private:
    FileDialogResponder m_previous;
};

}  // namespace plat
