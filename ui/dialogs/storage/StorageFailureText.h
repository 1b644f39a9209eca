#pragma once

#include <string>

namespace dialogs {

// What the database failure dialog says and answers, apart from any window.
namespace storage_failure {

// The store's code for a database that another program holds locked; any other code is a failure.
constexpr int kLockedKind = 5;
// Its buttons.
constexpr int kReset = 1395;
constexpr int kIgnoreOrRetry = 1048;
constexpr int kCancel = 1064;
// The answer that ends the program.
constexpr int kCancelCode = 4;
// The error text shown whole up to this many bytes of UTF-8.
constexpr std::size_t kShownErrorBytes = 256;

// The body: the error text (SQLite's message and a path, so plain text: a "%" is doubled for the link control),
// its first kShownErrorBytes bytes and "..." when longer, cut between characters, then a blank line and the
// description (the language's own link markup, as it stands); only the description when there is no error text.
std::wstring Body(const std::wstring& errorText, const std::wstring& description);

// The code the store acts on for the button pressed, by kind: Reset 1 (failure) or 3 (locked), Ignore 0 or
// Retry 2, Cancel 4; -1 for any other control.
int ResultCode(int button, bool locked);

}  // namespace storage_failure
}  // namespace dialogs
