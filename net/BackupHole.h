#pragma once

#include <string>

// One entry of server discovery: a login-server address and the hosts of the services that go with it.
struct BackupHole {
    // "host:port".
    std::wstring login;
    std::wstring profiles;
    std::wstring trends;
    std::wstring search;
    // From the "c" token; nothing reads it.
    std::wstring extra;

    bool operator==(const BackupHole&) const = default;
};
