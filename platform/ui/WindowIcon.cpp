/*
 * Keeps one process-wide, replaceable function that decodes icon handles, held in an atomic so
 * that setting and reading need no lock.
 */
#include "platform/ui/WindowIcon.h"

#include <atomic>

namespace plat::detail {
namespace {

std::atomic<IconReader> g_reader{nullptr};

}  // namespace

void SetIconReader(IconReader reader) {
    g_reader.store(reader);
}

bool ReadIcon(LPARAM icon, int* width, int* height, std::vector<std::uint32_t>* argb) {
    const IconReader reader = g_reader.load();
    return icon && reader && reader(icon, width, height, argb);
}

}  // namespace plat::detail
