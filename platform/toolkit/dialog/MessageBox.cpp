/*
 * Routes each message box request to the installed responder, or else to a modal dialog. The
 * responder is held by a plain atomic pointer that owns nothing, so whoever installs one must keep
 * it alive while calls may still use it.
 */
#include "platform/toolkit/dialog/MessageBox.h"

#include <atomic>

#include "platform/toolkit/dialog/MessageBoxDialog.h"
#include "platform/ui/Presenter.h"

namespace plat {
namespace {

std::atomic<IMessageBoxResponder*> g_responder{nullptr};

}  // namespace

int MessageBox(HWND owner, std::wstring_view text, std::wstring_view caption, UINT type) {
    if (IMessageBoxResponder* responder = g_responder.load()) {
        return responder->Answer(owner, text, caption, type);
    }
    if (!PresenterAttached()) {
        return 0;
    }
    const auto result = DialogBoxIndirectParam(MessageBoxTemplate(text, caption, type), owner, MessageBoxProc,
                                               static_cast<LPARAM>(type));
    // A negative result means that the dialog failed, and is reported like a box that could not be
    // shown.
    return result < 0 ? 0 : static_cast<int>(result);
}

void SetMessageBoxResponder(IMessageBoxResponder* responder) {
    g_responder.store(responder);
}

ScopedMessageBoxResponder::ScopedMessageBoxResponder(int answer) : m_answer(answer) {
    SetMessageBoxResponder(this);
}

ScopedMessageBoxResponder::~ScopedMessageBoxResponder() {
    // Leaves no responder installed instead of restoring an earlier one, so these scopes must not
    // be nested.
    SetMessageBoxResponder(nullptr);
}

int ScopedMessageBoxResponder::Answer(HWND, std::wstring_view text, std::wstring_view caption, UINT type) {
    std::lock_guard lock(m_mutex);
    // The texts are copied because the views need not outlive the call.
    m_asked.push_back({std::wstring(text), std::wstring(caption), type});
    return m_answer;
}

std::vector<ScopedMessageBoxResponder::Box> ScopedMessageBoxResponder::Asked() const {
    std::lock_guard lock(m_mutex);
    return m_asked;
}

}  // namespace plat
