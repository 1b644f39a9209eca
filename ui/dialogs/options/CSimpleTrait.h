#pragma once

#include <functional>
#include <string>

#include "platform/ui/Messages.h"

class CClient;

namespace NAdvOpt {

// The value of one setting as an option page edits it: read and written through the setting's own functions and
// tried out with a test function, kept between the two. Used on the UI thread.
class CSimpleTrait {
public:
    struct Bindings {
        std::function<void(const std::wstring&)> setter;
        std::function<std::wstring()> getter;
        std::function<bool(const std::wstring&)> test;
    };

    CSimpleTrait(Bindings bindings, plat::HWND owner, CClient* client, std::wstring defaultValue)
        : m_bindings(std::move(bindings)), m_owner(owner), m_client(client), m_default(std::move(defaultValue)) {}
    virtual ~CSimpleTrait() = default;
    CSimpleTrait(const CSimpleTrait&) = delete;
    CSimpleTrait& operator=(const CSimpleTrait&) = delete;

    virtual void Load() = 0;
    // What Apply stores.
    virtual std::wstring GetValue() const = 0;
    // Has the user choose a new value; whether one was chosen.
    virtual bool Change() = 0;
    virtual void OnCheckClicked() = 0;
    // Whether the command was one of this option's.
    virtual bool OnCommand(plat::WORD code, plat::WORD id) = 0;

    void Store() const { m_bindings.setter(GetValue()); }
    const std::wstring& Value() const { return m_value; }

protected:
    Bindings m_bindings;
    std::wstring m_value;
    plat::HWND m_owner;
    CClient* m_client;
    std::wstring m_default;
};

}  // namespace NAdvOpt
