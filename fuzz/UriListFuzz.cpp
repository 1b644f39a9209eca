// A drag's "text/uri-list", which another program wrote: reading it never fails, names at most one file a line,
// each an absolute path without null characters, and names the same files with a comment line or another host's
// file added.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/support/FuzzProcess.h"
#include "platform/ui/UriList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string list(reinterpret_cast<const char*>(data), size);
    const std::vector<std::wstring> files = plat::detail::FilesOfUriList(list, "host");
    std::size_t lines = 1;
    for (const char c : list) {
        lines += c == '\n';
    }
    if (files.size() > lines) {
        fuzz::Fail("more files than lines", list);
    }
    for (const std::wstring& file : files) {
        if (file.empty() || file.front() != L'/' || file.find(L'\0') != std::wstring::npos) {
            fuzz::Fail("a path that is not absolute or holds a null character", list);
        }
    }
    if (plat::detail::FilesOfUriList("# comment\r\nfile://other/x.png\r\n" + list, "host") != files) {
        fuzz::Fail("a comment or another host's file changed the files", list);
    }
    return 0;
}
