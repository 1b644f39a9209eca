#include "platform/system/Registry.h"

#include <fcntl.h>
#include <json/json.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "foundation/vocabulary/AsciiText.h"
#include "platform/ipc/Paths.h"
#include "platform/kernel/Thread.h"
#include "platform/kernel/UniqueFd.h"
#include "platform/system/AutostartEntry.h"
#include "platform/system/Files.h"
#include "platform/system/Json.h"
#include "platform/system/SpecialFolders.h"

namespace plat {

struct HKEY__ {};

namespace {

enum class Hive { CurrentUser, LocalMachine, Users };

constexpr const char* kKeys = "keys";
constexpr const char* kValues = "values";
constexpr const char* kType = "type";
constexpr const char* kData = "data";
constexpr std::string_view kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

struct OpenKey : HKEY__ {
    Hive hive;
    std::vector<std::string> path;
    REGSAM access;
};

struct Resolved {
    Hive hive = Hive::Users;
    std::vector<std::string> path;
    REGSAM access = 0;
};

std::mutex& Mutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

// Serialises the hive files between the threads of this process; the file lock does so between processes.
std::mutex& HiveMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

// Every key handed out and not yet closed, so that a stale handle is recognised rather than followed.
std::set<const HKEY__*>& LiveKeys() {
    static auto* keys = new std::set<const HKEY__*>;
    return *keys;
}

std::vector<std::string> SplitPath(std::string_view path) {
    std::vector<std::string> names;
    while (!path.empty()) {
        const auto end = path.find('\\');
        const std::string_view name = path.substr(0, end);
        if (!name.empty()) {
            names.emplace_back(name);
        }
        path = end == std::string_view::npos ? std::string_view() : path.substr(end + 1);
    }
    return names;
}

bool Resolve(HKEY key, Resolved* resolved) {
    if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE) {
        resolved->hive = key == HKEY_CURRENT_USER ? Hive::CurrentUser : Hive::LocalMachine;
        resolved->access = KEY_ALL_ACCESS;
        return true;
    }
    if (key == HKEY_USERS) {
        resolved->access = KEY_READ;
        return true;
    }
    std::lock_guard lock(Mutex());
    if (!LiveKeys().contains(key)) {
        return false;
    }
    const auto* open = static_cast<const OpenKey*>(key);
    *resolved = {open->hive, open->path, open->access};
    return true;
}

bool IsRunKey(const Resolved& key) {
    const std::vector<std::string> run = SplitPath(kRunKey);
    if (key.hive != Hive::CurrentUser || key.path.size() != run.size()) {
        return false;
    }
    for (std::size_t i = 0; i < run.size(); ++i) {
        if (!foundation::EqualsAsciiNoCase(key.path[i], run[i])) {
            return false;
        }
    }
    return true;
}

// The name of the member of `object` that equals `name` ignoring ASCII case.
std::optional<std::string> FindMemberName(const Json::Value& object, std::string_view name) {
    for (const std::string& member : object.getMemberNames()) {
        if (foundation::EqualsAsciiNoCase(member, name)) {
            return member;
        }
    }
    return std::nullopt;
}

Json::Value* FindMember(Json::Value& object, std::string_view name) {
    const std::optional<std::string> member = FindMemberName(object, name);
    return member ? &object[*member] : nullptr;
}

bool IsValidValue(const Json::Value& value) {
    if (!value.isObject() || !value[kType].isUInt()) {
        return false;
    }
    const Json::Value& data = value[kData];
    return value[kType].asUInt() == REG_SZ ? data.isString() : value[kType].asUInt() == REG_DWORD && data.isUInt();
}

// Checks the shape of a whole hive once, so that later steps never meet a member of an unexpected type.
bool IsValidNode(const Json::Value& node) {
    if (!node.isObject()) {
        return false;
    }
    const Json::Value& keys = node[kKeys];
    const Json::Value& values = node[kValues];
    if ((!keys.isNull() && !keys.isObject()) || (!values.isNull() && !values.isObject())) {
        return false;
    }
    for (const std::string& name : keys.getMemberNames()) {
        if (!IsValidNode(keys[name])) {
            return false;
        }
    }
    for (const std::string& name : values.getMemberNames()) {
        if (!IsValidValue(values[name])) {
            return false;
        }
    }
    return true;
}

// The modes of a hive's files: the current user's hive is private, the machine hive (written by an administrator)
// is for every user to read.
mode_t HiveFileMode(Hive hive) {
    return hive == Hive::LocalMachine ? 0644 : 0600;
}

// The machine hive decides for every user of the machine, so it counts only when root wrote it and nobody else may
// change it. Below a root folder (tests, portable installs) the machine folder is the user's own, and so is a hive
// of this user's.
bool IsTrustedMachineHive(const struct stat& info) {
    const bool trustedOwner = info.st_uid == 0 || (!RootFolder().empty() && info.st_uid == ::geteuid());
    return S_ISREG(info.st_mode) && trustedOwner && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The whole content of an open file; false when a read fails.
bool ReadAll(int fd, std::string* content) {
    char buffer[4096];
    for (;;) {
        const ssize_t read = ::read(fd, buffer, sizeof buffer);
        if (read < 0 && errno == EINTR) {
            continue;
        }
        if (read <= 0) {
            return read == 0;
        }
        content->append(buffer, static_cast<std::size_t>(read));
    }
}

// One call's view of a hive file: holds the process lock and the file lock of the hive while it lives (exclusive
// for writing, shared for reading).
class HiveFile {
public:
    HiveFile(Hive hive, bool forWriting) : m_lock(HiveMutex()), m_hive(hive) {
        std::filesystem::path folder;
        if (hive == Hive::CurrentUser) {
            if (!GetSpecialFolderPath(SpecialFolder::PlatformState, &folder, forWriting)) {
                return;
            }
        } else if (hive == Hive::LocalMachine) {
            folder = MachineConfigFolder();
            if (forWriting && !CreateFolder(folder, 0755)) {
                return;
            }
        } else {
            return;
        }
        m_file = folder / (hive == Hive::CurrentUser ? "registry-user.json" : "registry-machine.json");
        const std::string lock = m_file.string() + ".lock";
        m_lockFile.Reset(forWriting ? ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, HiveFileMode(hive))
                                    : ::open(lock.c_str(), O_RDONLY | O_CLOEXEC));
        if (m_lockFile.IsValid()) {
            ::flock(m_lockFile.Get(), forWriting ? LOCK_EX : LOCK_SH);
        }
        Load();
    }
    HiveFile(const HiveFile&) = delete;
    HiveFile& operator=(const HiveFile&) = delete;

    // ERROR_SUCCESS when the hive was read or is not there (then it is empty); ERROR_ACCESS_DENIED when it may not
    // be read or is not trusted; ERROR_REGISTRY_CORRUPT when it is no hive. Nothing may be written over a hive that
    // did not read.
    LSTATUS Status() const { return m_status; }
    bool CanWrite() const { return m_status == ERROR_SUCCESS && !m_file.empty(); }
    Json::Value& Root() { return m_root; }

    LSTATUS Save() {
        Json::StreamWriterBuilder builder;
        builder["indentation"] = "  ";
        if (WriteFileAtomically(m_file, Json::writeString(builder, m_root) + "\n", nullptr, HiveFileMode(m_hive))) {
            return ERROR_SUCCESS;
        }
        return GetLastError() == EACCES || GetLastError() == EPERM || GetLastError() == EROFS ? ERROR_ACCESS_DENIED
                                                                                              : ERROR_WRITE_FAULT;
    }

private:
    void Load() {
        const UniqueFd file(::open(m_file.c_str(), O_RDONLY | O_CLOEXEC));
        if (!file.IsValid()) {
            // A hive that is there but may not be read is not an absent one: its values would silently not count.
            m_status = errno == ENOENT || errno == ENOTDIR ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
            return;
        }
        struct stat info {};
        std::string content;
        if (::fstat(file.Get(), &info) != 0 || (m_hive == Hive::LocalMachine && !IsTrustedMachineHive(info)) ||
            !ReadAll(file.Get(), &content)) {
            m_status = ERROR_ACCESS_DENIED;
            return;
        }
        Json::Value root;
        if (!ParseJson(content, root) || !IsValidNode(root)) {
            m_status = ERROR_REGISTRY_CORRUPT;
            return;
        }
        m_root = std::move(root);
    }

    std::unique_lock<std::mutex> m_lock;
    Hive m_hive;
    std::filesystem::path m_file;
    UniqueFd m_lockFile;
    LSTATUS m_status = ERROR_SUCCESS;
    Json::Value m_root{Json::objectValue};
};

// The structural member `name` ("keys" or "values") of a key, matched exactly; null when absent.
Json::Value* Member(Json::Value& node, const char* name) {
    return node.isMember(name) ? &node[name] : nullptr;
}

Json::Value* FindKey(Json::Value& root, const std::vector<std::string>& path) {
    Json::Value* node = &root;
    for (const std::string& name : path) {
        Json::Value* keys = Member(*node, kKeys);
        node = keys ? FindMember(*keys, name) : nullptr;
        if (!node) {
            return nullptr;
        }
    }
    return node;
}

Json::Value& MakeKey(Json::Value& root, const std::vector<std::string>& path) {
    Json::Value* node = &root;
    for (const std::string& name : path) {
        Json::Value& keys = (*node)[kKeys];
        if (keys.isNull()) {
            keys = Json::Value(Json::objectValue);
        }
        Json::Value* child = FindMember(keys, name);
        node = child ? child : &(keys[name] = Json::Value(Json::objectValue));
    }
    return *node;
}

LSTATUS HandOut(Hive hive, std::vector<std::string> path, REGSAM access, HKEY* result) {
    auto key = std::make_unique<OpenKey>();
    key->hive = hive;
    key->path = std::move(path);
    key->access = access;
    std::lock_guard lock(Mutex());
    LiveKeys().insert(key.get());
    *result = key.release();
    return ERROR_SUCCESS;
}

LSTATUS OpenOrCreate(HKEY key, std::string_view subKey, REGSAM access, HKEY* result, bool create) {
    Resolved base;
    if (!result || !Resolve(key, &base)) {
        return ERROR_INVALID_HANDLE;
    }
    std::vector<std::string> path = base.path;
    for (std::string& name : SplitPath(subKey)) {
        path.push_back(std::move(name));
    }
    if (base.hive == Hive::Users) {
        return create ? ERROR_ACCESS_DENIED
                      : (path.empty() ? HandOut(base.hive, path, access, result) : ERROR_FILE_NOT_FOUND);
    }
    HiveFile hive(base.hive, create);
    if (hive.Status() != ERROR_SUCCESS) {
        return hive.Status();
    }
    if (!FindKey(hive.Root(), path)) {
        if (!create) {
            return ERROR_FILE_NOT_FOUND;
        }
        if (!hive.CanWrite()) {
            return ERROR_ACCESS_DENIED;
        }
        MakeKey(hive.Root(), path);
        if (const LSTATUS saved = hive.Save(); saved != ERROR_SUCCESS) {
            return saved;
        }
    }
    return HandOut(base.hive, std::move(path), access, result);
}

// Runs `use` with the hive and the node of an open key (null when the key no longer exists), once the key's
// access allows `needed`; `change` opens the hive for writing.
template <class Use>
LSTATUS WithKey(const Resolved& resolved, REGSAM needed, bool change, Use&& use) {
    if ((resolved.access & needed) == 0 || (change && resolved.hive == Hive::Users)) {
        return ERROR_ACCESS_DENIED;
    }
    HiveFile hive(resolved.hive, change);
    if (hive.Status() != ERROR_SUCCESS) {
        return hive.Status();
    }
    return use(hive, FindKey(hive.Root(), resolved.path));
}

// Hands the value `name` of an open key to `use`; ERROR_FILE_NOT_FOUND when there is none.
template <class Use>
LSTATUS WithValue(HKEY key, std::string_view name, Use&& use) {
    Resolved resolved;
    if (!Resolve(key, &resolved)) {
        return ERROR_INVALID_HANDLE;
    }
    return WithKey(resolved, KEY_QUERY_VALUE, false, [&](HiveFile&, Json::Value* node) -> LSTATUS {
        Json::Value* values = node ? Member(*node, kValues) : nullptr;
        const Json::Value* value = values ? FindMember(*values, name) : nullptr;
        return value ? use(*value) : ERROR_FILE_NOT_FOUND;
    });
}

// Changes the key's values through `change` (which reports whether anything changed) and saves the hive.
template <class Change>
LSTATUS ChangeValues(const Resolved& resolved, Change&& change) {
    return WithKey(resolved, KEY_SET_VALUE, true, [&](HiveFile& hive, Json::Value* node) -> LSTATUS {
        if (!node) {
            return ERROR_FILE_NOT_FOUND;
        }
        Json::Value& values = (*node)[kValues];
        if (values.isNull()) {
            values = Json::Value(Json::objectValue);
        }
        const LSTATUS changed = change(values);
        return changed == ERROR_SUCCESS ? hive.Save() : changed;
    });
}

LSTATUS SetValue(HKEY key, std::string_view name, DWORD type, const Json::Value& data) {
    Resolved resolved;
    if (!Resolve(key, &resolved)) {
        return ERROR_INVALID_HANDLE;
    }
    const bool mirrored = type == REG_SZ && IsRunKey(resolved) && !name.empty();
    bool entryWritten = false;
    std::string storedName(name);
    std::optional<std::string> previous;
    const LSTATUS status = ChangeValues(resolved, [&](Json::Value& values) {
        const std::optional<std::string> existing = FindMemberName(values, name);
        if (existing) {
            storedName = *existing;
        }
        if (mirrored) {
            if (existing && values[storedName][kType].asUInt() == REG_SZ) {
                previous = values[storedName][kData].asString();
            }
            entryWritten = detail::WriteAutostartEntry(storedName, data.asString());
            if (!entryWritten) {
                return ERROR_WRITE_FAULT;
            }
        }
        Json::Value& value = values[storedName];
        value = Json::Value(Json::objectValue);
        value[kType] = type;
        value[kData] = data;
        return ERROR_SUCCESS;
    });
    // The value could not be stored: the autostart entry goes back to what the registry still says.
    if (entryWritten && status != ERROR_SUCCESS) {
        previous ? detail::WriteAutostartEntry(storedName, *previous) : detail::RemoveAutostartEntry(storedName);
    }
    return status;
}

}  // namespace

LSTATUS RegOpenKeyEx(HKEY key, std::string_view subKey, REGSAM access, HKEY* result) {
    return OpenOrCreate(key, subKey, access, result, false);
}

LSTATUS RegCreateKeyEx(HKEY key, std::string_view subKey, REGSAM access, HKEY* result) {
    return OpenOrCreate(key, subKey, access, result, true);
}

LSTATUS RegCloseKey(HKEY key) {
    if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE || key == HKEY_USERS) {
        return ERROR_SUCCESS;
    }
    std::lock_guard lock(Mutex());
    if (LiveKeys().erase(key) == 0) {
        return ERROR_INVALID_HANDLE;
    }
    delete static_cast<OpenKey*>(key);
    return ERROR_SUCCESS;
}

LSTATUS RegQueryStringValue(HKEY key, std::string_view name, std::string* value) {
    return WithValue(key, name, [&](const Json::Value& found) {
        if (found[kType].asUInt() != REG_SZ) {
            return ERROR_UNSUPPORTED_TYPE;
        }
        *value = found[kData].asString();
        return ERROR_SUCCESS;
    });
}

LSTATUS RegQueryDwordValue(HKEY key, std::string_view name, DWORD* value) {
    return WithValue(key, name, [&](const Json::Value& found) {
        if (found[kType].asUInt() != REG_DWORD) {
            return ERROR_UNSUPPORTED_TYPE;
        }
        *value = found[kData].asUInt();
        return ERROR_SUCCESS;
    });
}

LSTATUS RegSetStringValue(HKEY key, std::string_view name, std::string_view value) {
    return SetValue(key, name, REG_SZ, Json::Value(std::string(value)));
}

LSTATUS RegSetDwordValue(HKEY key, std::string_view name, DWORD value) {
    return SetValue(key, name, REG_DWORD, Json::Value(value));
}

LSTATUS RegDeleteValue(HKEY key, std::string_view name) {
    Resolved resolved;
    if (!Resolve(key, &resolved)) {
        return ERROR_INVALID_HANDLE;
    }
    std::optional<std::string> storedName;
    const LSTATUS status = ChangeValues(resolved, [&](Json::Value& values) {
        storedName = FindMemberName(values, name);
        if (!storedName) {
            return ERROR_FILE_NOT_FOUND;
        }
        // By its whole length: the form taking the name alone stops at a NUL byte in it.
        values.removeMember(*storedName, nullptr);
        return ERROR_SUCCESS;
    });
    if (status == ERROR_SUCCESS && IsRunKey(resolved) && !storedName->empty()) {
        detail::RemoveAutostartEntry(*storedName);
    }
    return status;
}

LSTATUS RegEnumKey(HKEY key, DWORD index, std::string* name) {
    Resolved resolved;
    if (!Resolve(key, &resolved)) {
        return ERROR_INVALID_HANDLE;
    }
    return WithKey(resolved, KEY_ENUMERATE_SUB_KEYS, false, [&](HiveFile&, Json::Value* node) -> LSTATUS {
        Json::Value* keys = node ? Member(*node, kKeys) : nullptr;
        const std::vector<std::string> names = keys ? keys->getMemberNames() : std::vector<std::string>();
        if (index >= names.size()) {
            return node ? ERROR_NO_MORE_ITEMS : ERROR_FILE_NOT_FOUND;
        }
        *name = names[index];
        return ERROR_SUCCESS;
    });
}

}  // namespace plat
