// Text files written safely, in a directory others may share: the file is
// made in the directory that the walk of its path holds open (no name on
// the way is looked up twice), is only ever a regular file, found through
// no symbolic link but the user's own and root's, and checked on its
// descriptor; the new bytes go to a
// temporary beside it that is renamed over it once written and synced, or,
// where the directory takes no new file, over the old bytes of a file with
// no other name, which are put back when the new ones cannot all be
// written.  A failure leaves the old file as it was; no ending signal tears
// a rewrite or a rename apart, and only SIGKILL can leave a temporary, which
// the next run removes.  Line feeds are written as CR LF.
#include "platform/posix/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <daycount/platform/system.h>

#include "platform/core/dos_path.h"
#include "platform/core/file_services.h"
#include "platform/core/format.h"
#include "platform/posix/dos_path.h"
#include "platform/posix/ending_signals.h"
#include "platform/posix/write_all.h"

struct dc_text_file {
    dc_text_file* next_open = nullptr;
    int fd = -1;
    int directory = -1;           // the directory holding the file
    char name[NAME_MAX + 1];      // the file's entry in it
    char temporary[NAME_MAX + 1];  // the named temporary's entry, or empty
    // The temporary stands under that name: an ending signal removes it.
    volatile sig_atomic_t temporary_named = 0;
    bool catching = false;        // the ending-signal handler is asked for
    bool unnamed = false;         // an O_TMPFILE, named only at close
    bool in_place = false;        // the old file itself, rewritten at close
    off_t old_size = 0;           // in place: the old file's size
    char* pending = nullptr;  // bytes not yet written (malloc'd)
    size_t pending_size = 0;
    size_t pending_capacity = 0;
    int error = 0;  // the first failure, an errno value
};

bool dc_unnamed_temporaries = true;
dc_file_point_hook dc_file_point_reached = nullptr;

namespace {

// A temporary's bytes go out in pieces of this size; a file rewritten in
// place is written only at close, so abandoning it leaves the old file.
constexpr size_t flush_size = 64 * 1024;
constexpr int most_links = 40;
// Of the file's name, the temporary's keeps this much.
constexpr size_t temporary_stem = 64;
// A temporary's name ends in this many letters and digits, drawn at random.
constexpr size_t random_length = 12;
constexpr char name_characters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

dc_text_file* open_files = nullptr;

void reached(dc_file_point point)
{
    if (dc_file_point_reached)
        dc_file_point_reached(point);
}

// While any file is open SIGXFSZ is ignored: a write beyond the file-size
// limit fails with EFBIG, and the failure is handled, not the process ended
// half way through the file.
int files_open = 0;
struct sigaction file_size_before;

void file_opened()
{
    if (files_open++ > 0)
        return;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &file_size_before);
}

void file_ended()
{
    if (--files_open == 0)
        sigaction(SIGXFSZ, &file_size_before, nullptr);
}

// ---- finding the file -----------------------------------------------------

int fail_with(int error)
{
    errno = error;
    return -1;
}

// A directory to work in: readable where we may (for the list of stale
// temporaries and the sync), else held only as a place.
int open_directory(int at, const char* path)
{
    int fd = openat(at, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 && errno == EACCES)
        fd = openat(at, path, O_PATH | O_DIRECTORY | O_CLOEXEC);
    return fd;
}

// What stands at `name` in `directory`, looked at without opening it: 0 and
// its status, ENOENT when nothing does, else an errno value.  An O_PATH
// descriptor opens nothing (no FIFO waits, no device is touched) and needs
// no permission on the entry; the status is that of what it holds.
int look_at(int directory, const char* name, int& held, struct stat& info)
{
    held = openat(directory, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (held < 0)
        return errno;
    if (fstat(held, &info) != 0) {
        int error = errno;
        close(held);
        held = -1;
        return error;
    }
    return 0;
}

// The place of the file that writing `name` in `directory` changes: the end
// of its chain of symbolic links, each followed only when its owner is the
// user or root (anyone may own the directory that holds it, so that owner
// is not trusted).  `where` is the directory's host path, for the record of
// a refused link.  On success `directory` and `name` are that place (the
// descriptor replaced, the old one closed), `exists` tells whether
// something stands there and `old` is its status.  0, else an errno value
// or one of the file services' own.
int find_place(int& directory, dc_path_buffer& where, char (&name)[NAME_MAX + 1], bool& exists, struct stat& old)
{
    for (int hops = 0; hops <= most_links; ++hops) {
        int held;
        int error = look_at(directory, name, held, old);
        exists = error == 0;
        if (error == ENOENT)
            return 0;
        if (error)
            return error;
        if (!S_ISLNK(old.st_mode)) {
            close(held);
            return 0;
        }
        // Owner and target both read from the link held, not from its name.
        char target[PATH_MAX];
        if (!dos_trusted_owner(old.st_uid)) {
            dc_path_buffer link = where;
            dos_note_refused_link(link.join(name), old.st_uid);
            error = dc_error_foreign_link;
        } else {
            error = dos_read_link(held, target);
        }
        close(held);
        if (error)
            return error;
        char* slash = std::strrchr(target, '/');
        const char* base = slash ? slash + 1 : target;
        if (!*base || std::strcmp(base, ".") == 0 || std::strcmp(base, "..") == 0)
            return EISDIR;  // the link names a directory
        if (std::strlen(base) > NAME_MAX)
            return ENAMETOOLONG;
        if (slash) {
            // The target's directory, relative to the link's.
            if (slash == target)
                slash[1] = '\0';
            else
                *slash = '\0';
            int next = open_directory(directory, target);
            if (next < 0)
                return errno;
            close(directory);
            directory = next;
            if (target[0] == '/')
                where = dc_path_buffer(target);
            else
                where.join(target);
        }
        std::memmove(name, base, std::strlen(base) + 1);
    }
    return ELOOP;
}

// ---- temporaries ----------------------------------------------------------

// ".NAME." and at most temporary_stem bytes of the name: what every
// temporary of the file begins with.
void temporary_prefix(const char* name, char (&prefix)[temporary_stem + 3])
{
    std::snprintf(prefix, sizeof prefix, ".%.*s.", static_cast<int>(temporary_stem), name);
}

// A new name for a temporary of the file: the prefix and random_length
// letters and digits from getrandom(2), so that nobody can name it ahead.
// 0, else an errno value.
int temporary_name(const char* name, char (&temporary)[NAME_MAX + 1])
{
    char prefix[temporary_stem + 3];
    temporary_prefix(name, prefix);
    char drawn[random_length + 1];
    size_t made = 0;
    while (made < random_length) {
        unsigned char bytes[32];
        // The system call itself: glibc's wrapper would make every run of
        // the program ask the loader for a newer C library version.
        ssize_t got = syscall(SYS_getrandom, bytes, sizeof bytes, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        constexpr unsigned alphabet = sizeof name_characters - 1;
        for (ssize_t i = 0; i < got && made < random_length; ++i)
            if (bytes[i] < 256 / alphabet * alphabet)  // every character equally likely
                drawn[made++] = name_characters[bytes[i] % alphabet];
    }
    drawn[random_length] = '\0';
    std::snprintf(temporary, sizeof temporary, "%s%s", prefix, drawn);
    return 0;
}

// Whether `entry` has the form of a temporary of the file: its prefix, then
// random_length letters and digits, or (as runs before those names made
// them) digits, '-', digits.
bool is_temporary_of(const char* entry, const char* prefix)
{
    size_t length = std::strlen(prefix);
    if (std::strncmp(entry, prefix, length) != 0)
        return false;
    const char* rest = entry + length;
    if (std::strlen(rest) == random_length && std::strspn(rest, name_characters) == random_length)
        return true;
    size_t pid_digits = std::strspn(rest, "0123456789");
    if (pid_digits == 0 || rest[pid_digits] != '-')
        return false;
    rest += pid_digits + 1;
    size_t count_digits = std::strspn(rest, "0123456789");
    return count_digits > 0 && rest[count_digits] == '\0';
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether `name` in `directory` is still the file open as `fd`.
bool still_named(int directory, const char* name, int fd)
{
    struct stat named, open;
    return fstatat(directory, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && fstat(fd, &open) == 0 &&
           same_file(named, open);
}

// Removes the file's temporaries that no run holds: those left by a run
// that ended before it could remove them (SIGKILL, a crash, a power cut).
// A run holds its temporary with flock for as long as it lives, and the
// lock goes with the process, whatever its pid namespace or host.
void remove_stale_temporaries(int directory, const char* name)
{
    int listing_fd = openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing_fd < 0)
        return;
    DIR* listing = fdopendir(listing_fd);
    if (!listing) {
        close(listing_fd);
        return;
    }
    char prefix[temporary_stem + 3];
    temporary_prefix(name, prefix);
    while (const dirent* entry = readdir(listing)) {
        if (!is_temporary_of(entry->d_name, prefix))
            continue;
        // Any access will do for flock; a temporary given the mode of a
        // write-only file opens only for writing.
        const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        int fd = openat(directory, entry->d_name, O_RDONLY | flags);
        if (fd < 0 && errno == EACCES)
            fd = openat(directory, entry->d_name, O_WRONLY | flags);
        if (fd < 0)
            continue;
        struct stat info;
        // Taken only when it is a regular file no one holds, and the name
        // still stands for the file locked.
        if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            still_named(directory, entry->d_name, fd))
            unlinkat(directory, entry->d_name, 0);
        close(fd);
    }
    closedir(listing);
}

// Whether an O_TMPFILE can later be given a name: through /proc/self/fd,
// or AT_EMPTY_PATH (which needs CAP_DAC_READ_SEARCH).
bool can_name_unnamed() { return access("/proc/self/fd", X_OK) == 0; }

// An unnamed temporary in `directory`, held with flock so that the name it
// gets at close is held too; -1 where the file system has none.
int create_unnamed(int directory)
{
    if (!dc_unnamed_temporaries || !can_name_unnamed())
        return fail_with(EOPNOTSUPP);
    int fd = openat(directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0)
        flock(fd, LOCK_EX | LOCK_NB);  // a new file: nobody else can hold it
    return fd;
}

// From here until the record is deleted, an ending signal that ends the
// process first removes the file's named temporary (the handler is put in
// place where the signal's action is still the default).
void start_catching(dc_text_file& file)
{
    if (!file.catching) {
        ending_catch(ending_client::files);
        file.catching = true;
    }
}

// The temporary stands under file.temporary, or no longer does.  The
// handler goes by the flag alone: set once the entry is made, cleared once
// it is renamed or removed, and the name written only while it is clear.
// Where an ending signal could come between the entry and the flag, the
// signals are held.
void temporary_appeared(dc_text_file& file) { file.temporary_named = 1; }
void temporary_gone(dc_text_file& file)
{
    file.temporary_named = 0;
    file.temporary[0] = '\0';
}

// A named temporary, locked before it is used, into file.fd and
// file.temporary.  Another run may take an unlocked one for stale in the
// moment between its creation and the lock: then a new one is made.  So is
// one whose name stands already (nobody can plant a name drawn at random,
// but anyone can have a file of that form).  0, else an errno value.
int create_named(dc_text_file& file)
{
    start_catching(file);
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (int error = temporary_name(file.name, file.temporary))
            return error;
        ending_hold();
        file.fd = openat(file.directory, file.temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                         0666);
        if (file.fd < 0) {
            int error = errno;
            file.temporary[0] = '\0';
            ending_release();
            if (error == EEXIST)
                continue;
            return error;
        }
        temporary_appeared(file);
        bool ours = true;
        if (flock(file.fd, LOCK_EX | LOCK_NB) == 0)
            ours = still_named(file.directory, file.temporary, file.fd);
        else
            ours = errno != EWOULDBLOCK;  // no locks here: then no run takes it for stale either
        if (!ours) {
            // Taken for stale by another run, which removes it.
            temporary_gone(file);
            close(file.fd);
            file.fd = -1;
        }
        ending_release();
        if (ours)
            return 0;
    }
    return EEXIST;
}

// The unnamed temporary gets a name beside the file, to be renamed over it;
// called with the ending signals held.
int name_unnamed(dc_text_file& file)
{
    char proc[64];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", file.fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (int error = temporary_name(file.name, file.temporary))
            return error;
        if (linkat(AT_FDCWD, proc, file.directory, file.temporary, AT_SYMLINK_FOLLOW) == 0 ||
            linkat(file.fd, "", file.directory, file.temporary, AT_EMPTY_PATH) == 0) {
            temporary_appeared(file);
            return 0;
        }
        if (errno != EEXIST) {
            int error = errno;
            file.temporary[0] = '\0';
            return error;
        }
    }
    file.temporary[0] = '\0';
    return EEXIST;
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

// ---- writing --------------------------------------------------------------

bool read_all(int fd, char* bytes, size_t length)
{
    size_t done = 0;
    while (done < length) {
        ssize_t n = pread(fd, bytes + done, length - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;  // shorter than it was a moment ago
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

void flush(dc_text_file& file)
{
    if (file.error == 0)
        file.error = write_all(file.fd, file.pending, file.pending_size);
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

// The old file rewritten with the pending bytes: the bytes they overwrite
// are read first and, when the new ones cannot all be written and synced,
// put back and the old size restored.  No ending signal but SIGKILL comes
// between the first new byte and the new size.  0, else an errno value.
int rewrite_in_place(dc_text_file& file)
{
    const size_t length = file.pending_size;
    const size_t kept_length = static_cast<size_t>(file.old_size) < length ? static_cast<size_t>(file.old_size) : length;
    char* kept = static_cast<char*>(std::malloc(kept_length ? kept_length : 1));
    if (!kept)
        return ENOMEM;
    int error = 0;
    start_catching(file);
    ending_hold();
    size_t done = 0;
    if (!read_all(file.fd, kept, kept_length))
        error = errno;
    else
        error = write_all(file.fd, file.pending, length, 0, &done);
    if (!error) {
        reached(dc_file_point::rewritten_in_place);  // the old file's tail still follows the new bytes
        if (ftruncate(file.fd, static_cast<off_t>(length)) != 0 || fsync(file.fd) != 0)
            error = errno;
    }
    if (error && done > 0) {
        size_t overwritten = done < kept_length ? done : kept_length;
        // Should the old bytes not all go back either, that failure is the
        // one to tell.
        if (int restore_error = write_all(file.fd, kept, overwritten, 0); restore_error != 0)
            error = restore_error;
        else if (ftruncate(file.fd, file.old_size) != 0 || fsync(file.fd) != 0)
            error = errno;
    }
    ending_release();
    std::free(kept);
    return error;
}

// The temporary, written and synced, named and renamed over the file.  0,
// else an errno value (and no temporary left).
int put_in_place(dc_text_file& file)
{
    int error = 0;
    start_catching(file);
    ending_hold();
    if (file.unnamed)
        error = name_unnamed(file);
    if (!error) {
        reached(dc_file_point::named_before_rename);
        if (renameat(file.directory, file.temporary, file.directory, file.name) != 0)
            error = errno;
    }
    if (error && file.temporary_named)
        unlinkat(file.directory, file.temporary, 0);
    temporary_gone(file);  // renamed into the file, or removed
    ending_release();
    if (!error)
        fsync(file.directory);  // best effort: the rename itself has happened
    return error;
}

dc_text_file* new_file()
{
    void* memory = std::malloc(sizeof(dc_text_file));
    if (!memory)
        return nullptr;
    auto* file = new (memory) dc_text_file;
    file->name[0] = '\0';
    file->temporary[0] = '\0';
    return file;
}

// Closes what the record holds and frees it.  An unfinished named temporary
// is removed (then forgotten: a signal in between removes nothing else); an
// unnamed one goes with its descriptor.
void delete_file(dc_text_file* file)
{
    if (file->fd >= 0)
        close(file->fd);
    if (file->temporary_named)
        unlinkat(file->directory, file->temporary, 0);
    temporary_gone(*file);
    if (file->catching)
        ending_uncatch(ending_client::files);
    if (file->directory >= 0)
        close(file->directory);
    std::free(file->pending);
    file->~dc_text_file();
    std::free(file);
}

// The record joins the open files, where the ending-signal handler finds
// its temporary: whole before it is linked in.
void remember(dc_text_file* file)
{
    file->next_open = open_files;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    open_files = file;
}

void forget(dc_text_file* file)
{
    for (dc_text_file** link = &open_files; *link; link = &(*link)->next_open)
        if (*link == file) {
            *link = file->next_open;
            return;
        }
}

// The record gone, whatever it held; the end of what file_create began.
void abandon(dc_text_file* file)
{
    forget(file);
    delete_file(file);
    file_ended();
}

dc_text_file* fail(dc_text_file* file, int error)
{
    abandon(file);
    errno = error;
    return nullptr;
}

// Splits a host path into the directory part (into `directory`) and the
// last component (into `name`).  False when the path names a directory.
bool split_host_path(const dc_path_buffer& path, dc_path_buffer& directory, char (&name)[NAME_MAX + 1])
{
    std::string_view whole = path.view();
    size_t slash = whole.rfind('/');
    std::string_view base = whole;
    if (slash != std::string_view::npos)
        base.remove_prefix(slash + 1);
    if (base.empty() || base == "." || base == ".." || base.size() > NAME_MAX)
        return false;
    std::memcpy(name, base.data(), base.size());
    name[base.size()] = '\0';
    if (slash == std::string_view::npos)
        directory = dc_path_buffer(".");
    else
        directory = dc_path_buffer(std::string_view(whole.data(), slash == 0 ? 1 : slash));
    return true;
}

}  // namespace

void files_remove_temporaries_now()
{
    for (dc_text_file* file = open_files; file; file = file->next_open)
        if (file->temporary_named)
            unlinkat(file->directory, file->temporary, 0);
}

dc_text_file* file_create(const char* name)
{
    if (!name) {
        errno = EINVAL;
        return nullptr;
    }
    int walked = -1;
    dos_resolved where = dos_resolve_held(name, walked);
    if (!where.ok) {
        errno = where.error;
        return nullptr;
    }
    reached(dc_file_point::walked);
    // From here on the directory walked is all there is: its path names
    // it only in messages.
    const int directory_fd = open_directory(walked, ".");
    const int open_error = errno;
    close(walked);
    if (directory_fd < 0) {
        errno = open_error;
        return nullptr;
    }
    dc_text_file* file = new_file();
    if (!file) {
        close(directory_fd);
        errno = ENOMEM;
        return nullptr;
    }
    // SIGXFSZ ignored first, so that the ending-signal handler, asked for
    // later, never finds it ours.
    file_opened();
    remember(file);
    file->directory = directory_fd;
    dc_path_buffer directory;
    if (!split_host_path(where.host, directory, file->name))
        return fail(file, EISDIR);

    bool exists;
    struct stat old;
    if (int error = find_place(file->directory, directory, file->name, exists, old))
        return fail(file, error);
    if (exists && S_ISDIR(old.st_mode))
        return fail(file, EISDIR);
    if (exists && !S_ISREG(old.st_mode))
        return fail(file, dc_error_not_regular);

    remove_stale_temporaries(file->directory, file->name);
    file->fd = create_unnamed(file->directory);
    file->unnamed = file->fd >= 0;
    int error = file->fd >= 0 ? 0 : create_named(*file);
    if (!error) {
        if (exists)
            copy_mode(file->fd, old);
        reached(dc_file_point::created);
        return file;
    }
    // The directory takes no new file: rewrite the old one in place, when it
    // can be read (to keep its bytes) and written, is still a regular file
    // and has no other name (whose file it is, the name does not tell).
    if (!exists)
        return fail(file, error);
    file->fd = openat(file->directory, file->name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file->fd < 0)
        return fail(file, errno == ELOOP ? dc_error_not_regular : error);
    struct stat now;
    if (fstat(file->fd, &now) != 0)
        return fail(file, errno);
    if (!S_ISREG(now.st_mode))
        return fail(file, dc_error_not_regular);
    if (now.st_nlink > 1)
        return fail(file, dc_error_other_names);
    file->in_place = true;
    file->old_size = now.st_size;
    reached(dc_file_point::created);
    return file;
}

int file_printf(dc_text_file* file, const char* format, ...)
{
    if (!file) {
        errno = EBADF;
        return -1;
    }
    dc_formatted formatted;
    va_list arguments;
    va_start(arguments, format);
    int length = dc_file_text(formatted, file->error, format, arguments);
    va_end(arguments);
    if (length < 0)
        return -1;
    const char* text = formatted.text;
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
    dc_format_release(formatted);
    if (file->error == 0 && !file->in_place && file->pending_size >= flush_size)
        flush(*file);
    return file->error ? -1 : length;
}

int file_close(dc_text_file* file)
{
    if (!file) {
        errno = EBADF;
        return -1;
    }
    int& error = file->error;
    if (file->in_place) {
        if (!error)
            error = rewrite_in_place(*file);
    } else {
        flush(*file);
        if (!error && fsync(file->fd) != 0)
            error = errno;
        if (!error)
            error = put_in_place(*file);
    }
    // What could fail has been reported by fsync.
    close(file->fd);
    file->fd = -1;
    int result = error;
    abandon(file);
    if (result) {
        errno = result;
        return -1;
    }
    return 0;
}

void files_close_all()
{
    while (open_files)
        abandon(open_files);
}
