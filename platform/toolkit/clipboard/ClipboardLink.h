#pragma once

// What the process's clipboard asks of the display's clipboard (the CLIPBOARD selection) while one is linked, and
// what the display tells it.

#include <optional>
#include <string>

namespace plat::detail {

class ClipboardLink {
public:
    virtual ~ClipboardLink() = default;
    // The process emptied the clipboard and closed it again: the display's clipboard becomes ours. Called on the
    // thread that closed the clipboard; does not wait for the display.
    virtual void Claim() = 0;
    // The text another program holds on the display's clipboard; nothing when none does, it offers no text or it
    // does not answer in time. Called on the thread that has the clipboard open, which it blocks meanwhile.
    virtual std::optional<std::wstring> ForeignText() = 0;
};

// While set, the clipboard asks `link`; setting another (or none) returns once no call of the old one is in
// progress.
void SetClipboardLink(ClipboardLink* link);
// Another program took the display's clipboard: the process's contents go, and what the clipboard holds comes from
// that program from now on. Called on the display's connection thread.
void ClipboardTakenByOtherProgram();

}  // namespace plat::detail
