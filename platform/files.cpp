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
#include <cstdlib>
#include <new>

#include "platform/dos_path.h"
#include "platform/system.h"

struct dc_text_file {
    dc_text_file* next_open = nullptr;
    int fd = -1;
    dc_path_buffer target;     // the file that is replaced or rewritten
    dc_path_buffer temporary;  // empty when the target is rewritten in place
    bool regular = true;    // false for a device or pipe written in place
    char* pending = nullptr;  // bytes not yet written (malloc'd)
    size_t pending_size = 0;
    size_t pending_capacity = 0;
    off_t written = 0;
    int error = 0;  // the first failure, an errno value
};

namespace {

// A temporary's bytes go out in pieces of this size; a file rewritten in
// place is written only at close, so abandoning it leaves the old file.
constexpr size_t flush_size = 64 * 1024;
constexpr int most_links = 40;

dc_text_file* open_files = nullptr;
unsigned temporary_count = 0;

// The directory part of a host path ("." when it has none).
std::string_view directory_of(const dc_path_buffer& path)
{
    size_t slash = path.view().rfind('/');
    if (slash == std::string_view::npos)
        return ".";
    return slash == 0 ? "/" : std::string_view(path.c_str(), slash);
}

std::string_view base_of(const dc_path_buffer& path)
{
    size_t slash = path.view().rfind('/');
    return slash == std::string_view::npos ? path.view() : std::string_view(path.c_str() + slash + 1);
}

// The file that writing `path` really changes: the end of its chain of
// symbolic links (which need not exist yet).  0, else an errno value.
int follow_links(const dc_path_buffer& path, dc_path_buffer& target)
{
    target = path;
    for (int hops = 0; hops < most_links; ++hops) {
        struct stat info;
        if (lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return 0;
        char link[PATH_MAX];
        ssize_t length = readlink(target.c_str(), link, sizeof link);
        if (length < 0)
            return errno;
        if (static_cast<size_t>(length) == sizeof link)
            return ENAMETOOLONG;
        std::string_view text(link, static_cast<size_t>(length));
        if (!text.empty() && text[0] == '/') {
            target = dc_path_buffer(text);
        } else {
            dc_path_buffer beside(directory_of(target));
            target = beside.join(text);
        }
        if (target.too_long())
            return ENAMETOOLONG;
    }
    return ELOOP;
}

int create_temporary(const dc_path_buffer& target, dc_path_buffer& temporary)
{
    dc_path_buffer stem(directory_of(target));
    std::string_view base = base_of(target);
    stem.append("/.").append({base.data(), base.size() < 64 ? base.size() : 64}).append(".");
    for (int attempt = 0; attempt < 100; ++attempt) {
        char number[48];
        std::snprintf(number, sizeof number, "%ld-%u", static_cast<long>(getpid()), ++temporary_count);
        temporary = stem;
        if (temporary.append(number).too_long()) {
            errno = ENAMETOOLONG;
            return -1;
        }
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

void flush(dc_text_file& file)
{
    if (file.error == 0 && !write_all(file.fd, file.pending, file.pending_size))
        file.error = errno;
    file.written += static_cast<off_t>(file.pending_size);
    file.pending_size = 0;
}

// Room for `more` pending bytes; false (and the file failed) when there is
// no memory for them.
bool make_room(dc_text_file& file, size_t more)
{
    if (more <= file.pending_capacity - file.pending_size)
        return true;
    size_t capacity = file.pending_capacity ? file.pending_capacity : 1024;
    while (capacity - file.pending_size < more)
        capacity *= 2;
    auto* grown = static_cast<char*>(std::realloc(file.pending, capacity));
    if (!grown) {
        file.error = ENOMEM;
        return false;
    }
    file.pending = grown;
    file.pending_capacity = capacity;
    return true;
}

dc_text_file* new_file()
{
    void* memory = std::malloc(sizeof(dc_text_file));
    return memory ? new (memory) dc_text_file : nullptr;
}

void delete_file(dc_text_file* file)
{
    std::free(file->pending);
    file->~dc_text_file();
    std::free(file);
}

void sync_directory(const dc_path_buffer& path)
{
    dc_path_buffer directory(directory_of(path));
    int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);  // best effort: the rename itself has happened
        close(fd);
    }
}

void forget(dc_text_file* file)
{
    for (dc_text_file** link = &open_files; *link; link = &(*link)->next_open)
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

dc_text_file* fail(int error)
{
    errno = error;
    return nullptr;
}

}  // namespace

dc_text_file* file_create(const char* name)
{
    if (!name)
        return fail(EINVAL);
    dos_resolved where = dos_resolve(name, dos_lookup::create);
    if (!where.ok)
        return fail(where.error);
    dc_path_buffer target;
    if (int error = follow_links(where.host, target))
        return fail(error);

    struct stat old;
    bool exists = stat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT)
        return fail(errno);
    if (exists && S_ISDIR(old.st_mode))
        return fail(EISDIR);

    dc_text_file* file = new_file();
    if (!file)
        return fail(ENOMEM);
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
            file->temporary = dc_path_buffer();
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
        delete_file(file);
        return fail(error);
    }
    file->next_open = open_files;
    open_files = file;
    return file;
}

int file_printf(dc_text_file* file, const char* format, ...)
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
    char* large = nullptr;
    const char* text = small;
    if (static_cast<size_t>(length) >= sizeof small) {
        large = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
        if (!large) {
            file->error = ENOMEM;
            return -1;
        }
        va_start(arguments, format);
        std::vsnprintf(large, static_cast<size_t>(length) + 1, format, arguments);
        va_end(arguments);
        text = large;
    }
    // At most two bytes for each: a line feed goes as CR LF.
    if (make_room(*file, 2 * static_cast<size_t>(length))) {
        char* out = file->pending + file->pending_size;
        for (int i = 0; i < length; ++i) {
            if (text[i] == '\n')
                *out++ = '\r';
            *out++ = text[i];
        }
        file->pending_size = static_cast<size_t>(out - file->pending);
    }
    std::free(large);
    if (file->error == 0 && !file->temporary.empty() && file->pending_size >= flush_size)
        flush(*file);
    return file->error ? -1 : length;
}

int file_close(dc_text_file* file)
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
    delete_file(file);
    if (result) {
        errno = result;
        return -1;
    }
    return 0;
}

void files_close_all()
{
    while (dc_text_file* file = open_files) {
        open_files = file->next_open;
        close(file->fd);
        if (!file->temporary.empty())
            unlink(file->temporary.c_str());
        release_signals();
        delete_file(file);
    }
}
