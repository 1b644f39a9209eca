#include "tests/support/OtherUser.h"

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test {

bool CanActAsOtherUser() {
    return ::geteuid() == 0;
}

int RunAsUser(uid_t user, const std::function<int()>& body, bool effectiveOnly) {
    const pid_t child = ::fork();
    if (child == 0) {
        const uid_t real = effectiveOnly ? static_cast<uid_t>(-1) : user;
        if (::setresgid(real, user, real) != 0 || ::setresuid(real, user, real) != 0) {
            ::_exit(125);
        }
        // A process that changed its user may not read its own /proc entries unless it says so.
        ::prctl(PR_SET_DUMPABLE, 1);
        ::_exit(body());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

}  // namespace test
