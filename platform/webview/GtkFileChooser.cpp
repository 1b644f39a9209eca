/*
 * Shows a file request in GTK's chooser and keeps the caller in a nested message loop until an
 * answer comes. Filters and starting place are set first, then the owner is disabled and the
 * dialog shown. The message waits also run GLib's iterations, in which the response signal writes
 * the answer into a local variable that the loop tests. Path and filter are read only after an
 * acceptance, and before the dialog is destroyed.
 */
#include "platform/webview/GtkFileChooser.h"

#include <fnmatch.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <memory>
#include <vector>

#include "foundation/vocabulary/TextConvert.h"
#include "platform/ui/Activation.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/PresentedXWindow.h"
#include "platform/ui/Window.h"

namespace plat::detail {
namespace {

// A filter's patterns match names without regard to case, as the program's filters were written for; "*.*" is every
// file, with a dot or without.
struct Patterns {
    std::vector<std::string> globs;

    // "*.*" is tested apart because fnmatch would demand a dot and so turn away a name like
    // "README". One matching pattern is enough; without patterns nothing matches.
    bool Match(const char* name) const {
        for (const std::string& glob : globs) {
            if (glob == "*.*" || fnmatch(glob.c_str(), name, FNM_CASEFOLD) == 0) {
                return true;
            }
        }
        return false;
    }
};

gboolean MatchFilter(const GtkFileFilterInfo* info, gpointer patterns) {
    return info->display_name && static_cast<const Patterns*>(patterns)->Match(info->display_name);
}

// Returns the filters in the request's order, so that a position plus 1 is the index the caller
// gets back. The pointers are borrowed: the chooser owns the filters once they are added, and each
// filter deletes its Patterns when it goes.
std::vector<GtkFileFilter*> AddFilters(GtkFileChooser* chooser, const FileDialogRequest& request) {
    std::vector<GtkFileFilter*> filters;
    for (const auto& [name, list] : request.filters) {
        auto* patterns = new Patterns;
        std::string all = ::WideToUtf8(list);
        // For "*.a;*.b" (7 characters) the first round takes 0 to 3, the second starts at 4, finds
        // no ";" and ends at 7, and start 8 ends the loop. Empty pieces, as in ";;" or an empty
        // list, are dropped.
        for (std::size_t start = 0; start <= all.size();) {
            const std::size_t end = std::min(all.find(';', start), all.size());
            if (end > start) {
                patterns->globs.push_back(all.substr(start, end - start));
            }
            start = end + 1;
        }
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, ::WideToUtf8(name).c_str());
        gtk_file_filter_add_custom(filter, GTK_FILE_FILTER_DISPLAY_NAME, MatchFilter, patterns,
                                   [](gpointer data) { delete static_cast<Patterns*>(data); });
        gtk_file_chooser_add_filter(chooser, filter);
        filters.push_back(filter);
    }
    if (!filters.empty()) {
        // Brings the index into 1 to the number of filters: 0 becomes 1, and 9 with three filters
        // becomes 3.
        const std::size_t shown = std::min<std::size_t>(request.filterIndex ? request.filterIndex : 1, filters.size());
        gtk_file_chooser_set_filter(chooser, filters[shown - 1]);
    }
    return filters;
}

// A name to save under need not exist, so it is only typed into the name field. A file to open is
// selected by its path: folder "/tmp" and name "a.txt" give "/tmp/a.txt", and without a folder the
// name is passed as it is.
void StartAt(GtkFileChooser* chooser, const FileDialogRequest& request) {
    const std::string folder = ::WideToUtf8(request.folder);
    const std::string name = ::WideToUtf8(request.name);
    if (!folder.empty()) {
        gtk_file_chooser_set_current_folder(chooser, folder.c_str());
    }
    if (request.save) {
        gtk_file_chooser_set_current_name(chooser, name.c_str());
    } else if (!name.empty()) {
        const std::string path = folder.empty() ? name : folder + "/" + name;
        gtk_file_chooser_set_filename(chooser, path.c_str());
    }
}

// Without a window manager to give it, the dialog takes the keyboard focus itself once it can.
gboolean TakeFocus(GtkWidget* dialog, GdkEvent*, gpointer) {
    // Done on the map event because X refuses the focus to a window that is not viewable yet.
    // Returning FALSE lets GTK go on handling the event.
    gdk_window_focus(gtk_widget_get_window(dialog), GDK_CURRENT_TIME);
    return FALSE;
}

// Realizing the dialog gives it a GdkWindow before it is shown, so the hint is in place when it
// appears. Without an owner, or an X window for it, the dialog stays unattached; the wrapper is
// null when that X window is gone.
void MakeTransient(GtkWidget* dialog, HWND owner) {
    const unsigned long id = owner ? PresentedXWindow(owner) : 0;
    if (id == 0) {
        return;
    }
    gtk_widget_realize(dialog);
    GdkWindow* foreign = gdk_x11_window_foreign_new_for_display(gtk_widget_get_display(dialog), id);
    if (foreign) {
        gdk_window_set_transient_for(gtk_widget_get_window(dialog), foreign);
        g_object_unref(foreign);
    }
}

// Runs the window system's messages until the dialog answers; false when a quit message came first.
bool WaitForAnswer(const int& response) {
    MSG msg;
    while (response == GTK_RESPONSE_NONE) {
        const int got = GetMessage(&msg, nullptr, 0, 0);
        // 0 means a quit message, which is posted again with its exit code so that the caller's
        // own message loop ends too; a negative result is a failure and only ends the wait.
        if (got <= 0) {
            if (got == 0) {
                PostQuitMessage(static_cast<int>(msg.wParam));
            }
            return false;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return true;
}

}  // namespace

std::optional<std::wstring> RunGtkFileChooser(const FileDialogRequest& request, DWORD* filterIndex) {
    const bool save = request.save;
    GtkWidget* dialog =
        gtk_file_chooser_dialog_new(::WideToUtf8(request.title).c_str(), nullptr,
                                    save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
                                    GTK_RESPONSE_CANCEL, save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, (request.flags & OFN_OVERWRITEPROMPT) != 0);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    const std::vector<GtkFileFilter*> filters = AddFilters(chooser, request);
    StartAt(chooser, request);

    // GTK_RESPONSE_NONE stands for "no answer yet". The signal handler keeps this variable's
    // address, so the dialog must be destroyed before the function returns.
    int response = GTK_RESPONSE_NONE;
    // The answer comes in GLib's dispatch inside the wait for a message: a message ends that wait.
    g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog*, gint answer, gpointer result) {
                         *static_cast<int*>(result) = answer;
                         PostMessage(nullptr, WM_NULL, 0, 0);
                     }),
                     &response);
    g_signal_connect(dialog, "map-event", G_CALLBACK(TakeFocus), nullptr);
    MakeTransient(dialog, request.owner);
    // Remembers whether the owner was enabled, so that one disabled beforehand is still disabled
    // afterwards.
    const bool ownerEnabled = request.owner && IsWindowEnabled(request.owner);
    if (ownerEnabled) {
        EnableWindow(request.owner, false);
    }
    gtk_widget_show(dialog);
    const bool answered = WaitForAnswer(response);
    if (ownerEnabled) {
        EnableWindow(request.owner, true);
    }

    std::optional<std::wstring> chosen;
    // Closing the dialog's window gives a response other than GTK_RESPONSE_ACCEPT and so counts as
    // cancelled.
    if (answered && response == GTK_RESPONSE_ACCEPT) {
        if (gchar* path = gtk_file_chooser_get_filename(chooser)) {
            chosen = ::Utf8ToWide(path);
            g_free(path);
        }
        GtkFileFilter* shown = gtk_file_chooser_get_filter(chooser);
        // Compares pointers with the list AddFilters returned; with no filters, or on a cancelled
        // dialog, `filterIndex` keeps the caller's value.
        for (std::size_t i = 0; i < filters.size(); ++i) {
            if (filters[i] == shown) {
                *filterIndex = static_cast<DWORD>(i + 1);
            }
        }
    }
    gtk_widget_destroy(dialog);
    return chosen;
}

}  // namespace plat::detail
