// The registry's hive files, which other programs and installers write: every key walked and read, then a key
// and values made and read back. A value that was set reads back as it was set, and a file that is no hive is
// never written over.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/FuzzProcess.h"
#include "platform/system/Registry.h"
#include "platform/system/SpecialFolders.h"

namespace {

// Walk starts at depth 0 and lists subkeys only below depth 4, so with 16 subkeys a key it visits
// at most 1 + 16 + 256 + 4096 + 65536 keys.
constexpr int kMaxDepth = 4;
constexpr plat::DWORD kMaxSubkeys = 16;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

std::filesystem::path HivePath(bool currentUser) {
    std::filesystem::path folder = plat::MachineConfigFolder();
    if (currentUser) {
        plat::GetSpecialFolderPath(plat::SpecialFolder::PlatformState, &folder, true);
    }
    return folder / (currentUser ? "registry-user.json" : "registry-machine.json");
}

// Asks each key for the same value name, once as text and once as a number. The results are
// dropped because a missing value or one of the other type is a normal outcome here; the reads
// only have to return.
void Walk(plat::HKEY key, const std::string& valueName, int depth) {
    std::string text;
    plat::DWORD number = 0;
    plat::RegQueryStringValue(key, valueName, &text);
    plat::RegQueryDwordValue(key, valueName, &number);
    std::string name;
    for (plat::DWORD index = 0;
         depth < kMaxDepth && index < kMaxSubkeys && plat::RegEnumKey(key, index, &name) == plat::ERROR_SUCCESS;
         ++index) {
        plat::HKEY subkey = nullptr;
        if (plat::RegOpenKeyEx(key, name, plat::KEY_READ, &subkey) == plat::ERROR_SUCCESS) {
            Walk(subkey, valueName, depth + 1);
            plat::RegCloseKey(subkey);
        }
    }
}

// A refused set or delete is no failure; the read-back is checked only after a call that reported
// success. The steps share one name, so the number is set over the string and the delete then has
// to remove whatever is left under it.
void ChangeAndReadBack(plat::HKEY key, const std::string& name) {
    std::string text;
    if (plat::RegSetStringValue(key, name, name) == plat::ERROR_SUCCESS &&
        (plat::RegQueryStringValue(key, name, &text) != plat::ERROR_SUCCESS || text != name)) {
        Fail("a string value does not read back as it was set");
    }
    plat::DWORD number = 0;
    // 4294967294 lies above the signed 32-bit range, so the upper half of a DWORD is covered.
    constexpr plat::DWORD kNumber = 0xFFFFFFFE;
    if (plat::RegSetDwordValue(key, name, kNumber) == plat::ERROR_SUCCESS &&
        (plat::RegQueryDwordValue(key, name, &number) != plat::ERROR_SUCCESS || number != kNumber)) {
        Fail("a number value does not read back as it was set");
    }
    if (plat::RegDeleteValue(key, name) == plat::ERROR_SUCCESS &&
        plat::RegQueryDwordValue(key, name, &number) != plat::ERROR_FILE_NOT_FOUND) {
        Fail("a deleted value is still there");
    }
}

// Binary mode keeps the bytes as they are on disk, which the comparison with the input needs. A
// file that cannot be opened reads as empty.
std::string ReadText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Root();
    fuzz::FuzzInput input(data, size);
    const bool currentUser = (input.Byte() & 1) == 0;
    const std::span<const std::uint8_t> nameBytes = input.Record();
    const std::string name(nameBytes.begin(), nameBytes.end());
    // Rest has to come after Byte and Record, since it takes what they leave.
    const std::span<const std::uint8_t> content = input.Rest();
    const std::filesystem::path path = fuzz::WriteFile(HivePath(currentUser), content);
    const plat::HKEY hive = currentUser ? plat::HKEY_CURRENT_USER : plat::HKEY_LOCAL_MACHINE;
    // The walk comes before the create, so it reads the hive as the input gave it.
    Walk(hive, name, 0);
    plat::HKEY key = nullptr;
    const plat::LSTATUS created = plat::RegCreateKeyEx(hive, name, plat::KEY_ALL_ACCESS, &key);
    if (created == plat::ERROR_SUCCESS) {
        ChangeAndReadBack(key, name);
        // Only the corrupt status requires unchanged bytes; other errors pass without a check.
        plat::RegCloseKey(key);
    } else if (created == plat::ERROR_REGISTRY_CORRUPT &&
               ReadText(path) != std::string(content.begin(), content.end())) {
        Fail("a file that is no hive was written over");
    }
    return 0;
}
