#pragma once

#include <string>

namespace shell {

// What the main window's title and the tray icon's tooltip tell: who is signed in, on which network, under which
// instance, and whether the server keeps the history.
struct TitleParts {
    bool signedIn = false;
    std::wstring userName;
    // The configured network; empty for none.
    std::wstring network;
    // The name the server configuration keeps for titles.
    std::wstring titleName;
    std::wstring instance;
    bool portable = false;
    bool serverHistory = false;
};

// "alice - talvik - OrvanTeam [second, portable] (R)": the user and " - " while signed in, the network and " - ",
// the title name, the instance and portable mode in brackets, and " (R)" while signed in with the history kept on the
// server.
std::wstring BuildTitleText(const TitleParts& parts);

}  // namespace shell
