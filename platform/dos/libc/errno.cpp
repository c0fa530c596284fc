// errno, strerror in Linux's words, and DOS's error codes as errno values.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/dos/pc.h"

extern "C" {
// Keeps the program's errno and translates in two directions: DOS error codes into errno values,
// and errno values into text. The DOS wrappers use the first through called(), so their callers
// test errno values and never see DOS's numbers.
int errno = 0;
}

namespace {

struct error_text {
    int number;
    const char* text;
};

constexpr error_text texts[] = {
    {0, "Success"},
    {EPERM, "Operation not permitted"},
    {ENOENT, "No such file or directory"},
    {EINTR, "Interrupted system call"},
    {EIO, "Input/output error"},
    {ENXIO, "No such device or address"},
    {E2BIG, "Argument list too long"},
    {EBADF, "Bad file descriptor"},
    {EAGAIN, "Resource temporarily unavailable"},
    {ENOMEM, "Cannot allocate memory"},
    {EACCES, "Permission denied"},
    {EFAULT, "Bad address"},
    {EBUSY, "Device or resource busy"},
    {EEXIST, "File exists"},
    {EXDEV, "Invalid cross-device link"},
    {ENODEV, "No such device"},
    {ENOTDIR, "Not a directory"},
    {EISDIR, "Is a directory"},
    {EINVAL, "Invalid argument"},
    {ENFILE, "Too many open files in system"},
    {EMFILE, "Too many open files"},
    {EFBIG, "File too large"},
    {ENOSPC, "No space left on device"},
    {ESPIPE, "Illegal seek"},
    {EROFS, "Read-only file system"},
    {EPIPE, "Broken pipe"},
    {EDOM, "Numerical argument out of domain"},
    {ERANGE, "Numerical result out of range"},
    {ENAMETOOLONG, "File name too long"},
    {ENOSYS, "Function not implemented"},
    {ENOTEMPTY, "Directory not empty"},
    {ELOOP, "Too many levels of symbolic links"},
    {EOVERFLOW, "Value too large for defined data type"},
};

// Shared by every call for an unlisted number, so a later one overwrites the text an earlier one
// returned. The longest text for a 32-bit int takes 26 bytes with its NUL.
char unknown[32];

}  // namespace

extern "C" char* strerror(int error)
{
    for (const error_text& each : texts)
        if (each.number == error)
            return const_cast<char*>(each.text);
    snprintf(unknown, sizeof unknown, "Unknown error %d", error);
    return unknown;
}

// Meant for the code of a call that has failed: 0 has no case and would come out as EIO, like any
// unlisted code. Several codes share one value, and callers lean on that: file_close takes ENOENT
// from a delete as "nothing to delete", and sys_find_each has to look again to tell an empty
// directory from a missing one.
int dos_error_errno(uint16_t code)
{
    switch (code) {
    case 0x01: return ENOSYS;  // invalid function
    case 0x02:                 // file not found
    case 0x03:                 // path not found
    case 0x12: return ENOENT;  // no more files
    case 0x04: return EMFILE;
    case 0x05:                 // access denied
    case 0x20:                 // sharing violation
    case 0x21: return EACCES;  // lock violation
    case 0x06: return EBADF;
    case 0x07:                 // memory control blocks destroyed
    case 0x08: return ENOMEM;
    case 0x0F: return ENODEV;  // invalid drive
    case 0x10: return EBUSY;   // the current directory
    case 0x11: return EXDEV;
    case 0x13: return EROFS;   // write-protected disk
    case 0x27: return ENOSPC;  // disk full
    case 0x50: return EEXIST;
    default: return EIO;
    }
}
