// DOS's own calls, as the DOS programs and their C library use them (in
// libc/dos_calls.cpp): files by handle and by name, devices, drives and
// paths, each returning 0 or the errno value of DOS's error code
// (dos_error_errno); and the PC's I/O ports.  Every name is an ASCIZ text
// in the data segment, which DS and ES both address.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr uint16_t dos_stdin = 0, dos_stdout = 1, dos_stderr = 2;

// File attributes (21h 43h, the DTA of a search).
inline constexpr uint8_t dos_attribute_read_only = 0x01;
inline constexpr uint8_t dos_attribute_hidden = 0x02;
inline constexpr uint8_t dos_attribute_system = 0x04;
inline constexpr uint8_t dos_attribute_volume = 0x08;
inline constexpr uint8_t dos_attribute_directory = 0x10;

// 3Ch: creates or empties a file (no attributes).
int dos_create(const char* name, uint16_t& handle);
// 3D00h: opens a file or device for reading.
int dos_open_read(const char* name, uint16_t& handle);
int dos_close(uint16_t handle);
// 3Fh and 40h; `done` counts what was read or written.
int dos_read(uint16_t handle, void* bytes, uint16_t length, uint16_t& done);
int dos_write(uint16_t handle, const void* bytes, uint16_t length, uint16_t& done);
// 41h.
int dos_delete(const char* name);
// 56h: renames within a drive; DOS refuses a name that already exists.
int dos_rename(const char* from, const char* to);
// 4300h: the attributes of a file or directory.
int dos_attributes(const char* name, uint8_t& attributes);

// 4400h: the device information word of a handle; false when DOS gives none.
bool dos_device_info(uint16_t handle, uint16_t& info);
inline constexpr uint16_t dos_device_is_device = 0x80;
inline constexpr uint16_t dos_device_console_input = 0x01;
inline constexpr uint16_t dos_device_console_output = 0x02;
inline constexpr uint16_t dos_device_null = 0x04;
// Whether a handle is the console device, for input or for output.
bool dos_is_console_input(uint16_t handle);
bool dos_is_console_output(uint16_t handle);
// NUL: a read of it may never end (DOSBox's does not), so it counts as an
// input already at its end.
bool dos_is_null_device(uint16_t handle);

// 19h: the current drive, 'A'-'Z'.
char dos_current_drive_letter();
// 47h: whether drive `letter` exists (its current directory can be read).
bool dos_drive_exists(char letter);
// 60h: the full form of a path, as DOS names it (drive, the directories
// from the root, upper case), in `full` (128 bytes).
int dos_full_path(const char* path, char (&full)[128]);

// 1Ah: where 4Eh and 4Fh leave what they find (43 bytes).
void dos_set_dta(void* dta);
// 4Eh and 4Fh: the first and the next entry that `pattern` matches by
// DOS's own rule, with the given attributes besides plain files.
int dos_find_first(const char* pattern, uint8_t attributes);
int dos_find_next();

// The PC's I/O ports.
inline uint8_t pc_in8(uint16_t port)
{
    uint8_t value;
    asm volatile("inb %w1, %b0" : "=a"(value) : "Nd"(port));
    return value;
}
inline void pc_out8(uint16_t port, uint8_t value)
{
    asm volatile("outb %b0, %w1" : : "a"(value), "Nd"(port));
}
