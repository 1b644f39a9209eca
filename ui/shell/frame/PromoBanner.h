#pragma once

#include <mutex>
#include <string>

class CLogger;
class CUserSettings;

namespace shell {

// The promotion banner's text and whether the user may close it. A text the user closed once stays hidden, also in
// later sessions: the settings keep the digest of each closed text. Any thread.
class PromoBanner {
public:
    // The log lines of a text taken: one closed before (and so left empty), one never closed; each with "%s" for the
    // text's first 50 characters.
    struct LogTexts {
        const wchar_t* closedBefore;
        const wchar_t* neverClosed;
    };

    // Takes the content's text and flag; a text closed before is logged and left empty.
    void Take(const std::wstring& text, bool closable, const CUserSettings& settings, CLogger* log,
              const LogTexts& texts);
    // The user closed the banner: its text is kept as closed, and emptied.
    void Close(CUserSettings& settings, CLogger* log);
    std::wstring GetText() const;
    bool IsClosable() const;

private:
    mutable std::mutex m_lock;
    std::wstring m_text;
    bool m_closable = true;
};

// The digest under which the settings keep a closed text: MD5 of its UTF-8 bytes.
std::string PromoDigest(const std::wstring& text);

}  // namespace shell
