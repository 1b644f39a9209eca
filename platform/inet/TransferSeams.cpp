/*
 * Holds one process-wide certificate file path and list of route strings behind a single mutex.
 * The getters return copies made under the lock, so a caller's copy is unaffected by later
 * changes.
 */
#include "platform/inet/TransferSeams.h"

#include <mutex>

namespace plat::detail {
namespace {

struct Seams {
    std::mutex mutex;
    std::string caFile;
    std::vector<std::string> routes;
};

Seams& TheSeams() {
    // Allocated once and never deleted, so it stays usable while other static objects are
    // destroyed at exit.
    static auto* seams = new Seams;
    return *seams;
}

}  // namespace

void SetCaFile(const std::string& path) {
    std::lock_guard lock(TheSeams().mutex);
    TheSeams().caFile = path;
}

std::string CurrentCaFile() {
    std::lock_guard lock(TheSeams().mutex);
    return TheSeams().caFile;
}

void AddRoute(const std::string& route) {
    std::lock_guard lock(TheSeams().mutex);
    TheSeams().routes.push_back(route);
}

void ClearRoutes() {
    std::lock_guard lock(TheSeams().mutex);
    TheSeams().routes.clear();
}

std::vector<std::string> CurrentRoutes() {
    std::lock_guard lock(TheSeams().mutex);
    return TheSeams().routes;
}

}  // namespace plat::detail
