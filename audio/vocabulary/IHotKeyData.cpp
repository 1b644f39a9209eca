/*
 * Compares two bindings through their JSON text, settling null pointers before either is used.
 */
#include "audio/vocabulary/IHotKeyData.h"

bool HotKeyDataEquals(const std::shared_ptr<IHotKeyData>& a, const std::shared_ptr<IHotKeyData>& b) {
    if (!a || !b) {
        return !a && !b;
    }
    // Using one name for both leaves only the values to differ.
    constexpr std::string_view kName = "k";
    return a->WriteJson(kName) == b->WriteJson(kName);
}
