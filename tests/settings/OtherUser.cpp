/*
 * Runs a test body in a forked child that switches to the nobody group and user, and returns the
 * child's exit status. Without root, or if fork or waiting fails, the result is -1.
 */
#include "OtherUser.h"

#include <sys/wait.h>
#include <cerrno>
#include <unistd.h>

namespace settingstest {

bool CanRunAsOtherUser() {
    return ::geteuid() == 0;
}

int RunAsOtherUser(const std::function<int()>& body) {
    if (!CanRunAsOtherUser())
        return -1;
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(125);
        ::_exit(body());
    }
    int status = 0;
    pid_t done;
    do
        done = ::waitpid(child, &status, 0);
    while (done < 0 && errno == EINTR);
    return done == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace settingstest
