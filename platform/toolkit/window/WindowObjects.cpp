#include "platform/toolkit/window/WindowObjects.h"

#include <mutex>
#include <unordered_map>

namespace plat::detail {
namespace {

struct Objects {
    std::mutex lock;
    std::unordered_map<HWND, CMessageMap*> byWindow;
};

Objects& TheObjects() {
    static Objects objects;
    return objects;
}

thread_local CMessageMap* t_creating = nullptr;

}  // namespace

void BindWindowObject(HWND hwnd, CMessageMap* object) {
    Objects& objects = TheObjects();
    std::lock_guard guard(objects.lock);
    objects.byWindow[hwnd] = object;
}

void UnbindWindowObject(HWND hwnd, const CMessageMap* object) {
    Objects& objects = TheObjects();
    std::lock_guard guard(objects.lock);
    const auto found = objects.byWindow.find(hwnd);
    if (found != objects.byWindow.end() && found->second == object) {
        objects.byWindow.erase(found);
    }
}

CMessageMap* WindowObjectOf(HWND hwnd) {
    Objects& objects = TheObjects();
    std::lock_guard guard(objects.lock);
    const auto found = objects.byWindow.find(hwnd);
    return found == objects.byWindow.end() ? nullptr : found->second;
}

void SetCreatingObject(CMessageMap* object) {
    t_creating = object;
}

CMessageMap* TakeCreatingObject() {
    CMessageMap* object = t_creating;
    t_creating = nullptr;
    return object;
}

}  // namespace plat::detail
