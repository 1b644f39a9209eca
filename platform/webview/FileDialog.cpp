/*
 * Runs the open and save dialogs described by an OPENFILENAME. The structure becomes a request,
 * which the installed responder answers if there is one, else the GTK chooser; the chosen path
 * then goes back into the caller's buffer. Error codes are kept per thread, so
 * CommDlgExtendedError has to be called on the thread that ran the dialog. The responder is shared
 * by the whole process under a mutex.
 */
#include "platform/webview/FileDialog.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <mutex>

#include "foundation/vocabulary/TextConvert.h"
#include "platform/webview/GtkFileChooser.h"
#include "platform/webview/GtkStart.h"

namespace plat {
namespace {

thread_local DWORD t_error = 0;

struct Responders {
    std::mutex mutex;
    FileDialogResponder current;
};

Responders& TheResponders() {
    // Never destroyed, so the mutex stays usable for code that runs during static destruction.
    static auto* responders = new Responders;
    return *responders;
}

FileDialogResponder CurrentResponder() {
    auto& responders = TheResponders();
    std::lock_guard lock(responders.mutex);
    // Returns a copy, so the responder later runs without the lock and may itself open a dialog or
    // install another responder.
    return responders.current;
}

std::vector<std::pair<std::wstring, std::wstring>> Filters(const wchar_t* list) {
    std::vector<std::pair<std::wstring, std::wstring>> filters;
    // The list is name and pattern strings in turn, ended by an empty string: "Text\0*.txt\0"
    // gives one pair. A name with no patterns after it is dropped.
    while (list && *list) {
        std::wstring name = list;
        list += name.size() + 1;
        if (!*list) {
            break;
        }
        std::wstring patterns = list;
        list += patterns.size() + 1;
        filters.emplace_back(std::move(name), std::move(patterns));
    }
    return filters;
}

// The characters no file name may hold on the systems the program's names come from, and a name longer than the
// file system takes.
bool IsValidName(const std::wstring& name) {
    // NAME_MAX counts bytes, hence the UTF-8 length: 100 characters of three bytes each are too
    // long for a limit of 255.
    return name.find_first_of(L"<>:\"|?*") == std::wstring::npos &&
           std::none_of(name.begin(), name.end(), [](wchar_t c) { return c < 0x20; }) &&
           WideToUtf8(name).size() <= NAME_MAX;
}

FileDialogRequest MakeRequest(const OPENFILENAME& ofn, bool save) {
    FileDialogRequest request;
    request.save = save;
    request.owner = ofn.hwndOwner;
    request.title = ofn.lpstrTitle ? ofn.lpstrTitle : L"";
    request.filters = Filters(ofn.lpstrFilter);
    // The index counts from 1; 0 selects the first filter.
    request.filterIndex = ofn.nFilterIndex ? ofn.nFilterIndex : 1;
    request.folder = ofn.lpstrInitialDir ? ofn.lpstrInitialDir : L"";
    request.defaultExtension = ofn.lpstrDefExt ? ofn.lpstrDefExt : L"";
    request.flags = ofn.Flags;
    if (ofn.lpstrFile && ofn.nMaxFile) {
        // Through UTF-8, the file system's encoding, whatever the process's locale would make of the characters.
        const std::filesystem::path start(
            WideToUtf8(std::wstring_view(ofn.lpstrFile, wcsnlen(ofn.lpstrFile, ofn.nMaxFile))));
        // A folder in the given name wins over lpstrInitialDir: "/a/b.txt" starts in /a with the
        // name b.txt.
        if (start.has_parent_path()) {
            request.folder = Utf8ToWide(start.parent_path().string());
        }
        request.name = Utf8ToWide(start.filename().string());
    }
    return request;
}

std::wstring WithDefaultExtension(std::wstring path, const std::wstring& extension) {
    // Any extension already there is kept: with "txt", "/a/report" becomes "/a/report.txt" but
    // "/a/report.md" stays.
    if (!extension.empty() && !std::filesystem::path(WideToUtf8(path)).has_extension()) {
        path += L"." + extension;
    }
    return path;
}

bool Run(OPENFILENAME* ofn, bool save) {
    t_error = 0;
    if (!ofn) {
        return false;
    }
    const FileDialogRequest request = MakeRequest(*ofn, save);
    if (!IsValidName(request.name)) {
        t_error = FNERR_INVALIDFILENAME;
        return false;
    }
    std::optional<std::wstring> chosen;
    DWORD filterIndex = request.filterIndex;
    if (const FileDialogResponder responder = CurrentResponder()) {
        chosen = responder(request);
    } else if (detail::StartGtk()) {
        chosen = detail::RunGtkFileChooser(request, &filterIndex);
    }
    // No choice leaves the error at 0, which is how a caller tells it from the failures that set a
    // code.
    if (!chosen) {
        return false;
    }
    const std::wstring path = WithDefaultExtension(*chosen, request.defaultExtension);
    // The terminator needs a place too: a path of 10 characters takes a buffer of 11. On failure
    // the structure is left as it was.
    if (!ofn->lpstrFile || path.size() + 1 > ofn->nMaxFile) {
        t_error = FNERR_BUFFERTOOSMALL;
        return false;
    }
    std::copy(path.begin(), path.end(), ofn->lpstrFile);
    ofn->lpstrFile[path.size()] = L'\0';
    ofn->nFilterIndex = filterIndex;
    return true;
}

}  // namespace

bool GetOpenFileName(OPENFILENAME* ofn) {
    return Run(ofn, false);
}

bool GetSaveFileName(OPENFILENAME* ofn) {
    return Run(ofn, true);
}

DWORD CommDlgExtendedError() {
    return t_error;
}

ScopedFileDialogResponder::ScopedFileDialogResponder(FileDialogResponder responder) {
    auto& responders = TheResponders();
    std::lock_guard lock(responders.mutex);
    m_previous = std::exchange(responders.current, std::move(responder));
}

ScopedFileDialogResponder::~ScopedFileDialogResponder() {
    auto& responders = TheResponders();
    std::lock_guard lock(responders.mutex);
    // Nested scopes have to end in reverse order, or a responder whose scope is over would be put
    // back.
    responders.current = std::move(m_previous);
}

}  // namespace plat
