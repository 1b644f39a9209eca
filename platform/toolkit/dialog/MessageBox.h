#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/toolkit/dialog/Dialog.h"

namespace plat {

// The buttons.
constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_OKCANCEL = 0x0001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x0002;
constexpr UINT MB_YESNOCANCEL = 0x0003;
constexpr UINT MB_YESNO = 0x0004;
constexpr UINT MB_RETRYCANCEL = 0x0005;
constexpr UINT MB_CANCELTRYCONTINUE = 0x0006;
constexpr UINT MB_TYPEMASK = 0x000F;
// The icon.
constexpr UINT MB_ICONERROR = 0x0010;
constexpr UINT MB_ICONQUESTION = 0x0020;
constexpr UINT MB_ICONWARNING = 0x0030;
constexpr UINT MB_ICONINFORMATION = 0x0040;
constexpr UINT MB_ICONMASK = 0x00F0;
// The default button.
constexpr UINT MB_DEFBUTTON2 = 0x0100;
constexpr UINT MB_DEFBUTTON3 = 0x0200;
constexpr UINT MB_DEFMASK = 0x0F00;

// Asks the user a question and returns the button chosen (IDYES, ...): through the responder that a test
// installed, else as a modal dialog (text, icon, buttons) once a presenter shows windows; with neither, the box
// cannot be shown and the answer is 0 at once, as a box that could not be shown reports.
int MessageBox(HWND owner, std::wstring_view text, std::wstring_view caption, UINT type);

// The dialog a message box shows: the icon (a "STATIC" control with SS_ICON, id 20), the text (id 0xFFFF) and the
// buttons of `type` ("BUTTON" controls with their IDOK ... ids, the default one by MB_DEFBUTTONn).
DialogTemplate MessageBoxTemplate(std::wstring_view text, std::wstring_view caption, UINT type);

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
