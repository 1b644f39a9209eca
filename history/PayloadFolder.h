#pragma once

#include <filesystem>

#include "foundation/CLock.h"
#include "platform/kernel/UniqueFd.h"

class CLogger;

// The payload folder of one user's history, opened once as a descriptor when it is first needed; its files are
// made, read and removed relative to that descriptor, never again by the folder's path. The folder must be this
// user's alone (mode 0700, no link): one that is not, say one that others may read or write, is refused with a log
// line rather than used or repaired, and its payloads are neither written nor read. Any thread may call it.
class PayloadFolder {
public:
    PayloadFolder(std::filesystem::path path, CLogger* logger);

    // The folder's descriptor, valid as long as this object; with `create` the folder (mode 0700) and its missing
    // parents are made. -1 when the folder is missing and not to be made, or refused.
    int Open(bool create) const;
    const std::filesystem::path& Path() const { return m_path; }

private:
    int OpenLocked(bool create) const;

    const std::filesystem::path m_path;
    CLogger* m_logger;
    mutable THREAD_MISC::CLock m_lock;
    mutable plat::UniqueFd m_folder;
    mutable bool m_refusalLogged = false;
};
