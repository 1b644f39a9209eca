#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Messages.h"

namespace plat {

constexpr UINT MB_YESNO = 0x0004;
constexpr UINT MB_ICONWARNING = 0x0030;

constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Asks the user a question and returns the button chosen (IDYES, ...). The headless window system has nobody to
// ask: the box goes to the responder that a presenter or a test installed, and without one it cannot be shown and
// the result is 0, as the original reports a box it could not show.
int MessageBox(HWND owner, std::wstring_view text, std::wstring_view caption, UINT type);

class IMessageBoxResponder {
public:
    virtual ~IMessageBoxResponder() = default;
    virtual int Answer(HWND owner, std::wstring_view text, std::wstring_view caption, UINT type) = 0;
};

// Installs `responder` for the whole process; null removes it.
void SetMessageBoxResponder(IMessageBoxResponder* responder);

// For the lifetime of a scope, answers every box with one button and records what was asked, from any thread.
class ScopedMessageBoxResponder final : public IMessageBoxResponder {
public:
    struct Box {
        std::wstring text;
        std::wstring caption;
        UINT type;
    };

    explicit ScopedMessageBoxResponder(int answer);
    ~ScopedMessageBoxResponder() override;
    ScopedMessageBoxResponder(const ScopedMessageBoxResponder&) = delete;
    ScopedMessageBoxResponder& operator=(const ScopedMessageBoxResponder&) = delete;

    int Answer(HWND owner, std::wstring_view text, std::wstring_view caption, UINT type) override;
    std::vector<Box> Asked() const;

private:
    const int m_answer;
    mutable std::mutex m_mutex;
    std::vector<Box> m_asked;
};

}  // namespace plat
