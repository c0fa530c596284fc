// The one write-all loop of the Linux back end.
#include "platform/posix/write_all.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

// Repeats write or pwrite, one running count giving both the next buffer position and the next
// file offset, until all is taken or an error ends it.
int write_all(int fd, const char* bytes, size_t length, off_t offset, size_t* done)
{
    size_t written = 0;
    int error = 0;
    while (written < length) {
        ssize_t n = offset < 0 ? write(fd, bytes + written, length - written)
                               : pwrite(fd, bytes + written, length - written, offset + static_cast<off_t>(written));
        if (n > 0) {
            written += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            // Waits without a timeout; poll's result can be ignored because the loop tries the
            // write again either way.
            pollfd wait{fd, POLLOUT, 0};
            poll(&wait, 1, -1);
        } else {
            // A return of 0 sets no errno, which could still hold an older value.
            error = n < 0 ? errno : EIO;
            break;
        }
    }
    if (done)
        *done = written;
    return error;
}
