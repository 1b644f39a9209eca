/*
 * Passes message box questions to a responder installed for the whole process and hands back its
 * answer.
 */
#include "platform/ui/MessageBox.h"

#include <atomic>

namespace plat {
namespace {

std::atomic<IMessageBoxResponder*> g_responder{nullptr};

}  // namespace

int MessageBox(HWND owner, std::wstring_view text, std::wstring_view caption, UINT type) {
    // Loaded once, so the null test and the call see the same responder.
    IMessageBoxResponder* responder = g_responder.load();
    return responder ? responder->Answer(owner, text, caption, type) : 0;
}

void SetMessageBoxResponder(IMessageBoxResponder* responder) {
    g_responder.store(responder);
}

ScopedMessageBoxResponder::ScopedMessageBoxResponder(int answer) : m_answer(answer) {
    SetMessageBoxResponder(this);
}

ScopedMessageBoxResponder::~ScopedMessageBoxResponder() {
    // Leaves no responder installed, not the earlier one, so scopes must not be nested.
    SetMessageBoxResponder(nullptr);
}

int ScopedMessageBoxResponder::Answer(HWND, std::wstring_view text, std::wstring_view caption, UINT type) {
    std::lock_guard lock(m_mutex);
    // Copied, as the views need only last for the call.
    m_asked.push_back({std::wstring(text), std::wstring(caption), type});
    return m_answer;
}

std::vector<ScopedMessageBoxResponder::Box> ScopedMessageBoxResponder::Asked() const {
    std::lock_guard lock(m_mutex);
    return m_asked;
}

}  // namespace plat
