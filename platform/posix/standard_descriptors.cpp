// The start of a run: descriptors 0, 1 and 2 made sure of before anything
// else is opened, so that nothing the program opens takes the number of a
// standard descriptor that its caller left closed.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <daycount/platform/system.h>

void sys_open_standard_descriptors()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF)
            continue;
        // The lowest free number is fd itself.  Read-only: a write to it
        // fails as a write to the closed descriptor did.
        int opened = open("/dev/null", O_RDONLY);
        if (opened < 0)
            return;  // no /dev/null (a bare chroot): left closed
        if (opened != fd) {
            close(opened);
            return;
        }
    }
}
