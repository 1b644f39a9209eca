#pragma once

#include <string>

#include "ui/dialogs/options/CSimpleTrait.h"

namespace NAdvOpt {

// A setting that names a sound file: kept relative to the program folder where it lies in it, edited as an
// absolute path, chosen with the open-file dialog. Used on the UI thread.
class CFileTrait : public CSimpleTrait {
public:
    CFileTrait(Bindings bindings, plat::HWND owner, CClient* client, std::wstring defaultValue,
               std::wstring programFolder)
        : CSimpleTrait(std::move(bindings), owner, client, std::move(defaultValue)),
          m_folder(std::move(programFolder)) {}

    void Load() override;
    std::wstring GetValue() const override;
    bool Change() override;

protected:
    // The default file under the program folder when it exists; empty otherwise.
    std::wstring ExistingDefault() const;

private:
    std::wstring FilterText() const;

    std::wstring m_folder;
};

}  // namespace NAdvOpt
