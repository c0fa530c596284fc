// Text files on DOS, never seen half written: the new bytes go to a
// temporary beside the file, its extension replaced by $$$ (SETQUORB.$$$
// for SETQUORB.BAT), and file_close deletes the old file and renames the
// temporary into its place (DOS renames over no file).  A run stopped
// between the two leaves the new file under the temporary's name: the next
// file_create of the file renames it into place when the file is missing,
// else removes it, before it writes.  Line feeds are written as CR LF.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <daycount/platform/system.h>

#include "platform/core/dos_path.h"
#include "platform/core/file_services.h"
#include "platform/core/format.h"
#include "platform/core/split_path.h"
#include "platform/dos/dos_calls.h"

struct dc_text_file {
    dc_text_file* next_open = nullptr;
    char name[dc_path_size] = {};
    char temporary[dc_path_size] = {};
    uint16_t handle = 0;
    bool open = false;
    int error = 0;  // the first failure, reported again by file_close
    uint16_t pending_size = 0;
    char pending[512] = {};
};

namespace {

dc_text_file* open_files = nullptr;

// The temporary's name: the file's, its extension (or none) replaced by
// ".$$$".  False when it does not fit.
bool temporary_name(const char* name, char (&temporary)[dc_path_size])
{
    std::string_view path = name;
    size_t dot = path.rfind('.');
    size_t stem = dot != std::string_view::npos && dot >= dc_name_start(path) ? dot : path.size();
    if (stem + 5 > sizeof temporary)
        return false;
    std::memcpy(temporary, name, stem);
    std::memcpy(temporary + stem, ".$$$", 5);
    return true;
}

bool exists(const char* name, uint8_t& attributes) { return dos_attributes(name, attributes) == 0; }

// What an earlier run left: the new file under the temporary's name, put
// in place when the file itself is missing (that run got as far as the
// delete), else removed.
void settle_leftover(const dc_text_file& file)
{
    uint8_t attributes;
    if (!exists(file.temporary, attributes) || (attributes & dos_attribute_directory))
        return;
    if (!exists(file.name, attributes))
        dos_rename(file.temporary, file.name);
    else
        dos_delete(file.temporary);
}

// A device name (NUL, CON, PRN ...) stands for a device in every
// directory: no file can be written in its place.
bool names_a_device(const char* name)
{
    uint16_t handle;
    if (dos_open_read(name, handle) != 0)
        return false;
    uint16_t info = 0;
    bool device = dos_device_info(handle, info) && (info & dos_device_is_device);
    dos_close(handle);
    return device;
}

void flush(dc_text_file& file)
{
    uint16_t written = 0;
    if (file.error == 0 && file.pending_size > 0) {
        file.error = dos_write(file.handle, file.pending, file.pending_size, written);
        if (file.error == 0 && written < file.pending_size)
            file.error = ENOSPC;  // DOS writes short only to a full disk
    }
    file.pending_size = 0;
}

void put(dc_text_file& file, char byte)
{
    if (file.pending_size == sizeof file.pending)
        flush(file);
    file.pending[file.pending_size++] = byte;
}

void forget(dc_text_file* file)
{
    for (dc_text_file** link = &open_files; *link; link = &(*link)->next_open)
        if (*link == file) {
            *link = file->next_open;
            break;
        }
}

// The file given up: its temporary closed and removed, the old file as it was.
void abandon(dc_text_file* file)
{
    if (file->open)
        dos_close(file->handle);
    dos_delete(file->temporary);
    forget(file);
    std::free(file);
}

dc_text_file* fail(dc_text_file* file, int error)
{
    std::free(file);
    errno = error;
    return nullptr;
}

}  // namespace

dc_text_file* file_create(const char* name)
{
    if (!name) {
        errno = EINVAL;
        return nullptr;
    }
    auto* file = static_cast<dc_text_file*>(std::malloc(sizeof(dc_text_file)));
    if (!file) {
        errno = ENOMEM;
        return nullptr;
    }
    std::memset(file, 0, sizeof *file);  // every field starts at zero
    // The file by its full name, which the temporary's follows.
    dos_resolved where = dos_resolve(name, dos_lookup::create);
    if (!where.ok)
        return fail(file, where.error);
    if (where.host.size() >= sizeof file->name || !temporary_name(where.host.c_str(), file->temporary))
        return fail(file, ENAMETOOLONG);
    std::strcpy(file->name, where.host.c_str());
    name = file->name;
    uint8_t attributes;
    if (exists(name, attributes) && (attributes & dos_attribute_directory))
        return fail(file, EISDIR);
    if (names_a_device(name))
        return fail(file, dc_error_not_regular);
    settle_leftover(*file);
    if (int error = dos_create(file->temporary, file->handle))
        return fail(file, error);
    file->open = true;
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
    dc_formatted formatted;
    va_list arguments;
    va_start(arguments, format);
    int length = dc_file_text(formatted, file->error, format, arguments);
    va_end(arguments);
    if (length < 0)
        return -1;
    const char* text = formatted.text;
    for (int i = 0; i < length; ++i) {
        if (text[i] == '\n')
            put(*file, '\r');
        put(*file, text[i]);
    }
    dc_format_release(formatted);
    return file->error ? -1 : length;
}

int file_close(dc_text_file* file)
{
    if (!file) {
        errno = EBADF;
        return -1;
    }
    flush(*file);
    int error = file->error;
    int closed = dos_close(file->handle);  // DOS writes its buffers out here
    file->open = false;
    if (!error)
        error = closed;
    // The old file goes only once the new one is whole; from then on the
    // new one is under one name or the other.
    if (!error) {
        error = dos_delete(file->name);
        if (error == ENOENT)
            error = 0;
    }
    if (!error && (error = dos_rename(file->temporary, file->name)) != 0) {
        forget(file);  // the next run puts the temporary in place
        std::free(file);
        errno = error;
        return -1;
    }
    if (error) {
        abandon(file);
        errno = error;
        return -1;
    }
    forget(file);
    std::free(file);
    return 0;
}

void files_close_all()
{
    while (open_files)
        abandon(open_files);
}
