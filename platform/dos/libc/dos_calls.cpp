// DOS's calls by name (dos_calls.h): the registers of each, and its failure
// as an errno value.
#include "platform/dos/dos_calls.h"

#include <cerrno>

#include "platform/dos/pc.h"

namespace {

// Each wrapper loads a fresh pc_regs with the DOS function number in AH and its arguments, issues
// the call through pc_dos, and hands any result back by reference. Most go through called(), so 0
// means success and anything else is an errno value. Pointers travel as 16-bit offsets, so what
// they point at must lie in the segment DOS is given. A search needs its order kept: dos_set_dta,
// then dos_find_first, then dos_find_next.
uint16_t address(const void* p) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p)); }

// 0, or the errno value of the DOS error in AX after a call that set carry.
int called(pc_regs& r) { return pc_dos(r) ? dos_error_errno(r.ax) : 0; }

}  // namespace

int dos_create(const char* name, uint16_t& handle)
{
    pc_regs r;
    r.ax = 0x3C00;
    r.dx = address(name);
    int error = called(r);
    // After a failure AX holds DOS's error code, so handle means something only when 0 is
    // returned.
    handle = r.ax;
    return error;
}

int dos_open_read(const char* name, uint16_t& handle)
{
    pc_regs r;
    r.ax = 0x3D00;
    r.dx = address(name);
    int error = called(r);
    handle = r.ax;
    return error;
}

int dos_close(uint16_t handle)
{
    pc_regs r;
    r.ax = 0x3E00;
    r.bx = handle;
    return called(r);
}

int dos_read(uint16_t handle, void* bytes, uint16_t length, uint16_t& done)
{
    pc_regs r;
    r.ax = 0x3F00;
    r.bx = handle;
    r.cx = length;
    r.dx = address(bytes);
    int error = called(r);
    done = error ? 0 : r.ax;
    return error;
}

int dos_write(uint16_t handle, const void* bytes, uint16_t length, uint16_t& done)
{
    pc_regs r;
    r.ax = 0x4000;
    r.bx = handle;
    r.cx = length;
    r.dx = address(bytes);
    int error = called(r);
    // A short write is no error to DOS: the caller must compare done with length, as flush in
    // files.cpp does.
    done = error ? 0 : r.ax;
    return error;
}

int dos_delete(const char* name)
{
    pc_regs r;
    r.ax = 0x4100;
    r.dx = address(name);
    return called(r);
}

int dos_rename(const char* from, const char* to)
{
    pc_regs r;
    r.ax = 0x5600;
    r.dx = address(from);
    r.di = address(to);
    return called(r);
}

int dos_attributes(const char* name, uint8_t& attributes)
{
    pc_regs r;
    r.ax = 0x4300;
    r.dx = address(name);
    int error = called(r);
    attributes = error ? 0 : static_cast<uint8_t>(r.cx);
    return error;
}

bool dos_device_info(uint16_t handle, uint16_t& info)
{
    pc_regs r;
    r.ax = 0x4400;
    r.bx = handle;
    if (pc_dos(r))
        return false;
    info = r.dx;
    return true;
}

namespace {

bool is_console(uint16_t handle, uint16_t which)
{
    uint16_t info = 0;
    // The device bit is tested too because for a disk file the same low bits hold a drive number.
    return dos_device_info(handle, info) && (info & dos_device_is_device) && (info & which);
}

}  // namespace

bool dos_is_console_input(uint16_t handle) { return is_console(handle, dos_device_console_input); }
bool dos_is_console_output(uint16_t handle) { return is_console(handle, dos_device_console_output); }
bool dos_is_null_device(uint16_t handle) { return is_console(handle, dos_device_null); }

char dos_current_drive_letter()
{
    pc_regs r;
    r.ax = 0x1900;
    pc_dos(r);
    // AL counts drives from 0, so 2 gives 'C'; the mask drops AH.
    return static_cast<char>('A' + (r.ax & 0xFF));
}

bool dos_drive_exists(char letter)
{
    if (letter >= 'a' && letter <= 'z')
        letter = static_cast<char>(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'Z')
        return false;
    char directory[64];
    pc_regs r;
    r.ax = 0x4700;
    // This call counts drives from 1 ('C' gives 3), since 0 would ask about the current drive.
    // Only success matters; the directory text is dropped.
    r.dx = static_cast<uint16_t>(letter - 'A' + 1);
    r.si = address(directory);
    return !pc_dos(r);
}

int dos_full_path(const char* path, char (&full)[128])
{
    pc_regs r;
    r.ax = 0x6000;
    r.si = address(path);
    r.di = address(full);
    // If DOS fails without writing, the caller finds an empty string, not stack bytes.
    full[0] = '\0';
    return called(r);
}

void dos_set_dta(void* dta)
{
    pc_regs r;
    r.ax = 0x1A00;
    // DOS keeps the search's state in this buffer between calls, so it must outlive the search.
    r.dx = address(dta);
    pc_dos(r);
}

int dos_find_first(const char* pattern, uint8_t attributes)
{
    pc_regs r;
    r.ax = 0x4E00;
    r.cx = attributes;
    r.dx = address(pattern);
    return called(r);
}

int dos_find_next()
{
    pc_regs r;
    r.ax = 0x4F00;
    return called(r);
}
