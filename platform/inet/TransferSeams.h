#pragma once

#include <string>
#include <vector>

namespace plat::detail {

// What tests change for every transfer made afterwards: the certificate authorities (empty: the system's) and
// the routes ("host:port:toHost:toPort"). Callable from any thread.
void SetCaFile(const std::string& path);
std::string CurrentCaFile();
void AddRoute(const std::string& route);
void ClearRoutes();
std::vector<std::string> CurrentRoutes();

}  // namespace plat::detail
