#include "tests/support/VirtualDisplay.h"
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

VirtualDisplay::VirtualDisplay() {
    int ready[2];
    if (::pipe(ready) != 0) {
        m_problem = "cannot make a pipe for Xvfb";
        return;
    }
    m_pid = ::fork();
    if (m_pid == 0) {
        // Xvfb writes the display number it took to the pipe once it accepts clients.
        int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::close(ready[0]);
        const std::string fd = std::to_string(ready[1]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x720x24", "-nolisten", "tcp",
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(ready[1]);
    if (m_pid < 0) {
        ::close(ready[0]);
        m_problem = "cannot start a process for Xvfb";
        return;
    }
    std::string number;
    pollfd wait{ready[0], POLLIN, 0};
    char c = 0;
    // Up to 20 s for the server to come up; it takes well under one on an idle machine.
    while (::poll(&wait, 1, 20000) > 0 && ::read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(ready[0]);
    if (number.empty()) {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
            m_problem = "Xvfb is not installed (scripts/install-deps.sh installs it)";
        else
            m_problem = "Xvfb reported no display within 20 s";
        return;
    }
    m_name = ":" + number;
}

VirtualDisplay::~VirtualDisplay() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGTERM);
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
}

} // namespace testing_support
