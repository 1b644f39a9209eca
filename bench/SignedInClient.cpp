// talvik-bench-client: a headless client that signs in as the program does, for the signed-in benchmark until the
// program itself stands in its place.
//
//   talvik-bench-client SERVERS_FILE USER PASSWORD_FILE
//
// SERVERS_FILE holds the server configuration, PASSWORD_FILE the account's password on its first line. The client
// signs in with them at start, in place of a stored account, and runs until it is ended by a signal.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "app/CHeadlessFrame.h"
#include "foundation/HexMd5.h"
#include "foundation/vocabulary/TextConvert.h"

namespace {

std::string FirstLine(const char* path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

std::string WholeText(const char* path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: talvik-bench-client SERVERS_FILE USER PASSWORD_FILE\n");
        return 2;
    }
    const std::string password = FirstLine(argv[3]);
    CHeadlessFrame frame(WholeText(argv[1]));
    if (!frame.Create(Utf8ToWide(argv[2]), Utf8ToWide(Md5Hex(password.data(), password.size())))) {
        std::fprintf(stderr, "talvik-bench-client: no frame\n");
        return 1;
    }
    return frame.Run();
}
