/*
 * Builds the dialog's text and turns its button ids into answer codes, with no state kept.
 */
#include "ui/dialogs/storage/StorageFailureText.h"

#include "foundation/TextEdit.h"
#include "foundation/vocabulary/TextConvert.h"

namespace dialogs::storage_failure {
namespace {

std::wstring ShownError(const std::wstring& errorText) {
    const std::string bytes = WideToUtf8(errorText);
    if (bytes.size() <= kShownErrorBytes) {
        return errorText;
    }
    std::size_t consumed = 0;
    // Takes at most 256 bytes, so a 300-byte text is cut and then gets the dots on top.
    return foundation::Utf8ToWidePrefix(bytes, kShownErrorBytes, &consumed) + L"...";
}

}  // namespace

std::wstring Body(const std::wstring& errorText, const std::wstring& description) {
    if (errorText.empty()) {
        return description;
    }
    // Doubled after the cut, so the added signs don't count towards the limit and no pair is
    // split: "50%" becomes "50%%".
    return ReplaceAll(ShownError(errorText), L"%", L"%%") + L"\n\n" + description;
}

int ResultCode(int button, bool locked) {
    switch (button) {
        case kReset:
            return locked ? 3 : 1;
        case kIgnoreOrRetry:
            return locked ? 2 : 0;
        case kCancel:
            return kCancelCode;
        default:
            return -1;
    }
}

}  // namespace dialogs::storage_failure
