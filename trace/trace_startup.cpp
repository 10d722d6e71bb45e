/**
 * @file trace_startup.cpp
 * @brief The start-up steps for the standard descriptors and the signals of writing.
 */
#include "trace_startup.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <system_error>
#include <utility>

namespace calc {

ClosedAtStart occupy_closed_standard_descriptors() {
    ClosedAtStart closed;
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        if (fd == STDOUT_FILENO) closed.output = true;
        if (fd == STDERR_FILENO) closed.error = true;
        // The lower ones are open by now, so open() returns fd itself.
        const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened < 0) throw std::system_error(errno, std::generic_category(), "cannot open /dev/null");
        if (opened != fd) {
            const int moved = ::dup2(opened, fd);
            const int error = errno;
            ::close(opened);
            if (moved < 0) throw std::system_error(error, std::generic_category(), "cannot fill a closed descriptor");
        }
    }
    return closed;
}

void ignore_output_signals() {
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    for (const auto& [number, failure] :
         {std::pair{SIGPIPE, "cannot ignore SIGPIPE"}, std::pair{SIGTTOU, "cannot ignore SIGTTOU"}}) {
        if (::sigaction(number, &action, nullptr) != 0) {
            throw std::system_error(errno, std::generic_category(), failure);
        }
    }
}

}  // namespace calc
