/*
 * Records what is asked of the host as strings in call order, and answers for the manager from
 * what the test set. Keys are compared by their JSON text, so separate objects with equal JSON
 * count as one key.
 */
#include "tests/ui/dialogs/RecordingHotKeyHost.h"

#include <utility>

namespace test {

std::string HotKeyJson(const std::shared_ptr<IHotKeyData>& key) {
    return key ? key->WriteJson("k") : "none";
}

void FakeHotKeyManager::RegisterRawInput(bool learn, plat::HWND window, plat::UINT message) {
    learning = learn;
    learnWindow = window;
    learnMessage = message;
}

bool FakeHotKeyManager::CanRegister(const std::shared_ptr<IHotKeyData>& data) {
    return !refused.contains(HotKeyJson(data));
}

std::shared_ptr<CHotKeyDataHID> FakeHotKeyManager::TakeLearnedData() {
    // Hands the learnt button over once; the exchange leaves null behind.
    return std::exchange(learnt, nullptr);
}

void RecordingHotKeyHost::ClearHotKey(int id) {
    calls.push_back("clear " + std::to_string(id));
}

bool RecordingHotKeyHost::InstallHotKey(int id, const std::shared_ptr<IHotKeyData>& key) {
    calls.push_back("install " + std::to_string(id) + " " + HotKeyJson(key));
    return true;
}

}  // namespace test
