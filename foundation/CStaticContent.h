#pragma once

namespace LNG {

// What the language manager could hold besides the language files: native language names and profile texts. This
// program ships none, so the holder stays empty; it is handed out so that callers need not tell the cases apart.
class CStaticContent {};

}  // namespace LNG
