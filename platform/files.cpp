// Text files written safely: a temporary file beside the target, renamed
// over it when everything has been written and synced; the old file is
// untouched by any failure.  Line feeds are written as CR LF.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/dos_path.h"
#include "platform/system.h"

struct text_file {
    text_file* next_open = nullptr;
    int fd = -1;
    std::string target;     // the file that is replaced or rewritten
    std::string temporary;  // empty when the target is rewritten in place
    bool regular = true;    // false for a device or pipe written in place
    std::string pending;    // bytes not yet written
    off_t written = 0;
    int error = 0;  // the first failure, an errno value
};

namespace {

// A temporary's bytes go out in pieces of this size; a file rewritten in
// place is written only at close, so abandoning it leaves the old file.
constexpr size_t flush_size = 64 * 1024;
constexpr int most_links = 40;

text_file* open_files = nullptr;
unsigned temporary_count = 0;

std::string directory_of(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_of(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file that writing `path` really changes: the end of its chain of
// symbolic links (which need not exist yet).  0, else an errno value.
int follow_links(const std::string& path, std::string& target)
{
    target = path;
    for (int hops = 0; hops < most_links; ++hops) {
        struct stat info;
        if (lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return 0;
        std::string link(static_cast<size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
        ssize_t length = readlink(target.c_str(), link.data(), link.size());
        if (length < 0)
            return errno;
        if (static_cast<size_t>(length) == link.size())
            return ENAMETOOLONG;  // the link changed under us
        link.resize(static_cast<size_t>(length));
        target = link[0] == '/' ? link : directory_of(target) + "/" + link;
    }
    return ELOOP;
}

int create_temporary(const std::string& target, std::string& temporary)
{
    std::string stem = directory_of(target) + "/." + base_of(target).substr(0, 64) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = stem + std::to_string(getpid()) + "-" + std::to_string(++temporary_count);
        int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// The new file takes the old one's mode and, where we may, its owners.  The
// write matters more: a file system that keeps neither is no failure.
void copy_mode(int fd, const struct stat& old)
{
    int ignored = fchmod(fd, old.st_mode & 07777);
    struct stat now;
    if (fstat(fd, &now) == 0 && (now.st_uid != old.st_uid || now.st_gid != old.st_gid))
        ignored = fchown(fd, old.st_uid, old.st_gid);
    (void)ignored;
}

bool write_all(int fd, const char* bytes, size_t length)
{
    while (length > 0) {
        ssize_t n = write(fd, bytes, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        bytes += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

void flush(text_file& file)
{
    if (file.error == 0 && !write_all(file.fd, file.pending.data(), file.pending.size()))
        file.error = errno;
    file.written += static_cast<off_t>(file.pending.size());
    file.pending.clear();
}

void sync_directory(const std::string& path)
{
    int fd = open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);  // best effort: the rename itself has happened
        close(fd);
    }
}

void forget(text_file* file)
{
    for (text_file** link = &open_files; *link; link = &(*link)->next_open)
        if (*link == file) {
            *link = file->next_open;
            return;
        }
}

// While a file is open the signals that end a run wait: one arriving then
// ends the run only once the file is complete and in place (or abandoned),
// so it never leaves a temporary or a half-rewritten file behind.
int files_holding = 0;
sigset_t signals_before;

void hold_ending_signals()
{
    if (files_holding++ > 0)
        return;
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGINT);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGHUP);
    sigprocmask(SIG_BLOCK, &ending, &signals_before);
}

void release_signals()
{
    if (--files_holding == 0)
        sigprocmask(SIG_SETMASK, &signals_before, nullptr);
}

text_file* fail(int error)
{
    errno = error;
    return nullptr;
}

}  // namespace

text_file* file_create(const char* name)
{
    if (!name)
        return fail(EINVAL);
    dos_resolved where = dos_resolve(name, dos_lookup::create);
    if (!where.ok)
        return fail(where.error);
    std::string target;
    if (int error = follow_links(where.host, target))
        return fail(error);

    struct stat old;
    bool exists = stat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT)
        return fail(errno);
    if (exists && S_ISDIR(old.st_mode))
        return fail(EISDIR);

    auto* file = new text_file;
    file->target = target;
    hold_ending_signals();
    if (exists && !S_ISREG(old.st_mode)) {
        // A device or pipe cannot be replaced; write to it.
        file->regular = false;
        file->fd = open(target.c_str(), O_WRONLY | O_CLOEXEC);
    } else {
        file->fd = create_temporary(target, file->temporary);
        if (file->fd >= 0 && exists)
            copy_mode(file->fd, old);
        if (file->fd < 0) {
            int error = errno;
            file->temporary.clear();
            // The directory takes no new file: rewrite the old one in place,
            // truncating it only at close.
            if (exists)
                file->fd = open(target.c_str(), O_WRONLY | O_CLOEXEC);
            if (file->fd < 0)
                errno = error;
        }
    }
    if (file->fd < 0) {
        int error = errno;
        release_signals();
        delete file;
        return fail(error);
    }
    file->next_open = open_files;
    open_files = file;
    return file;
}

int file_printf(text_file* file, const char* format, ...)
{
    if (!file) {
        errno = EBADF;
        return -1;
    }
    if (file->error)
        return -1;
    char small[256];
    va_list arguments;
    va_start(arguments, format);
    int length = std::vsnprintf(small, sizeof small, format, arguments);
    va_end(arguments);
    if (length < 0)
        return -1;
    std::string large;
    const char* text = small;
    if (static_cast<size_t>(length) >= sizeof small) {
        large.resize(static_cast<size_t>(length) + 1);
        va_start(arguments, format);
        std::vsnprintf(large.data(), large.size(), format, arguments);
        va_end(arguments);
        text = large.c_str();
    }
    for (int i = 0; i < length; ++i) {
        if (text[i] == '\n')
            file->pending += '\r';
        file->pending += text[i];
    }
    if (!file->temporary.empty() && file->pending.size() >= flush_size)
        flush(*file);
    return file->error ? -1 : length;
}

int file_close(text_file* file)
{
    if (!file) {
        errno = EBADF;
        return -1;
    }
    forget(file);
    flush(*file);
    int& error = file->error;
    bool in_place = file->temporary.empty();
    if (!error && in_place && file->regular && ftruncate(file->fd, file->written) != 0)
        error = errno;
    if (!error && file->regular && fsync(file->fd) != 0)
        error = errno;
    if (close(file->fd) != 0 && !error)
        error = errno;
    if (!error && !in_place) {
        if (rename(file->temporary.c_str(), file->target.c_str()) != 0)
            error = errno;
        else
            sync_directory(file->target);
    }
    if (error && !in_place)
        unlink(file->temporary.c_str());
    int result = error;
    release_signals();
    delete file;
    if (result) {
        errno = result;
        return -1;
    }
    return 0;
}

void files_close_all()
{
    while (text_file* file = open_files) {
        open_files = file->next_open;
        close(file->fd);
        if (!file->temporary.empty())
            unlink(file->temporary.c_str());
        release_signals();
        delete file;
    }
}
