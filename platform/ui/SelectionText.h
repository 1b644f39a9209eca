#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Texts between this program's clipboard and drops (CF_UNICODETEXT, lines ending in CR LF) and the display's
// selections (UTF-8 or Latin-1, lines ending in LF), as other programs put them there and take them.

namespace plat::detail {

// The most bytes of text taken from another program's selection; a larger one is refused whole.
constexpr std::size_t kMaxSelectionBytes = std::size_t(1) << 20;

// How another program's selection reply says its bytes are to be read: its property's type.
enum class SelectionType { Utf8, Latin1, Other };

// The text of another program's selection reply, its property of `type` in items of `format` bits: nothing unless
// it is text of 8-bit items within kMaxSelectionBytes. The text ends at a null character; ill-formed UTF-8 becomes
// U+FFFD; each line break (LF, CR LF or a lone CR) becomes CR LF.
std::optional<std::wstring> SelectionText(SelectionType type, int format, std::string_view bytes);

// The clipboard's text as UTF-8 for a selection, each CR LF become LF.
std::string SelectionBytes(std::wstring_view text);

}  // namespace plat::detail
