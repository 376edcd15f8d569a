#pragma once

#include <linux/capability.h>
#include <linux/securebits.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace quillfen::testing {

// Runs `body` (returning an exit status of 0 to 255) in a forked child
// process, so that what it changes of the process (its limits, its
// privileges) ends with it, and answers what it returned; -1 when the child
// could not be started or did not end by itself.
template <typename Body>
int InChildProcess(Body body) {
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) ::_exit(body());
    int status = 0;
    while (::waitpid(child, &status, 0) != child)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Gives up every capability of the calling process, the superuser's too,
// and of the programs it starts: files are then opened as their modes
// allow, and a hard limit lowered cannot be raised again, as for any user.
// False when it cannot.
inline bool DropCapabilities() {
    // Only a process that has the capabilities can keep programs it starts
    // as the superuser from getting them back; others have none to give.
    (void)::prctl(PR_SET_SECUREBITS, SECBIT_NOROOT | SECBIT_NOROOT_LOCKED);
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
    return ::syscall(SYS_capset, &header, none) == 0;
}

}  // namespace quillfen::testing
