#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CLogger;
class CUserSettings;

// The download of a network's server configuration, as the configuration wizard and the installer's switches run
// it: the files below a base address are fetched, checked to name a load server, and saved where the next start
// reads them. No window is involved; every call blocks its thread for the transfers.

// A configuration is a few kilobytes: a larger body is refused unread.
inline constexpr std::uint64_t kConfigSizeLimit = 1048576;

// Where a configuration is saved: "servers.config" in the program folder (ending with "/"); when this user may not
// write there, outside portable mode, in the user's own configuration folder (net::OpenUserConfigFolder).
struct ConfigPlaces {
    std::wstring programFolder;
    bool portable = false;
};

// The program's folder and the process's portable mode.
ConfigPlaces DefaultConfigPlaces();

// Tries base + "win-servers.config", then base + "servers.config", each over the base's own scheme (an https base
// never falls back to http). True when one was acquired and saved, `text` then holding it; otherwise `text` holds
// the last attempt's failure ("<Unknown error>" when it told none).
bool FetchConfig(CLogger* log, std::shared_ptr<CUserSettings> settings, const std::string& base, std::string& text,
                 const ConfigPlaces& places = DefaultConfigPlaces());

// One address: downloads it (at most kConfigSizeLimit bytes), checks that it is JSON naming a load server and saves
// it. True with the configuration in `text`; false with the failure's words in `text`.
bool AcquireConfig(CLogger* log, std::shared_ptr<CUserSettings> settings, const std::string& address, std::string& text,
                   const ConfigPlaces& places = DefaultConfigPlaces());

// Writes `text` as "servers.config" in the first of `places` that takes it; a file already holding exactly this
// text is left untouched. The file is replaced whole or not at all. False with the last error (GetLastError) of the
// failed write.
bool SaveConfig(const std::string& text, const ConfigPlaces& places = DefaultConfigPlaces());
