// talvik-localservice: the local service on loopback as a program of its own, for the demo and for tests that
// start it as a child process. It is test support, not part of the client.
//
//   talvik-localservice CONFIG_FILE [SECONDS]
//
// CONFIG_FILE holds the service's JSON configuration (tests/support/service/LocalService.h). At start it prints
// "login 127.0.0.1:PORT", "supernode 127.0.0.1:PORT" and "login_key BASE64", one per line; it stops by itself
// after SECONDS when given, else when its standard input closes.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "foundation/NetworkAddressText.h"
#include "tests/support/service/LocalService.h"

namespace {

void WaitForTheEnd(const char* seconds) {
    if (seconds) {
        std::this_thread::sleep_for(std::chrono::seconds(std::stoul(seconds)));
        return;
    }
    char byte = 0;
    while (::read(STDIN_FILENO, &byte, 1) > 0) {
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: talvik-localservice CONFIG_FILE [SECONDS]\n");
        return 2;
    }
    const auto service = test::LocalService::Create(test::ReadTextFile(argv[1]));
    if (!service) {
        std::fprintf(stderr, "talvik-localservice: %s holds no service configuration\n", argv[1]);
        return 1;
    }
    std::printf("login %s\nsupernode %s\nlogin_key %s\n",
                FormatAddress(service->LoginAddress(), 0, false, true).c_str(),
                FormatAddress(service->SupernodeAddress(), 0, false, true).c_str(), service->LoginKeyText().c_str());
    std::fflush(stdout);
    WaitForTheEnd(argc == 3 ? argv[2] : nullptr);
    return 0;
}
