// The PC itself, for the DOS build: software interrupts with their
// registers, memory in other segments, and what the start-up code keeps of
// the PSP.  The program's own data, stack and heap share one segment
// (DS = ES = SS), so every pointer is an offset into it; memory elsewhere
// (the PSP, the environment, text video memory at B800:0000) is reached
// through %gs, which nothing else in the program uses.
#pragma once

#include <cstddef>
#include <cstdint>

struct pc_regs {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
};

// Raises interrupt `number` with the registers of `r`, which then hold what
// the handler returned; true when it returned with the carry flag set (the
// mark of a failed DOS call).
template <uint8_t number>
inline bool pc_interrupt(pc_regs& r)
{
    bool carry;
    asm volatile("int %[number]"
                 : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.si), "+D"(r.di),
                   "=@ccc"(carry)
                 : [number] "i"(number)
                 : "memory");
    return carry;
}
inline bool pc_dos(pc_regs& r) { return pc_interrupt<0x21>(r); }
inline bool pc_video(pc_regs& r) { return pc_interrupt<0x10>(r); }
inline bool pc_keyboard(pc_regs& r) { return pc_interrupt<0x16>(r); }

inline uint8_t pc_far_get8(uint16_t segment, uint16_t offset)
{
    uint8_t value;
    asm volatile("movw %w1, %%gs\n\tmovb %%gs:(%k2), %0"
                 : "=q"(value)
                 : "r"(segment), "r"(uint32_t{offset})
                 : "memory");
    return value;
}
inline uint16_t pc_far_get16(uint16_t segment, uint16_t offset)
{
    uint16_t value;
    asm volatile("movw %w1, %%gs\n\tmovw %%gs:(%k2), %0"
                 : "=r"(value)
                 : "r"(segment), "r"(uint32_t{offset})
                 : "memory");
    return value;
}
inline void pc_far_put8(uint16_t segment, uint16_t offset, uint8_t value)
{
    asm volatile("movw %w0, %%gs\n\tmovb %1, %%gs:(%k2)"
                 :
                 : "r"(segment), "q"(value), "r"(uint32_t{offset})
                 : "memory");
}
inline void pc_far_put16(uint16_t segment, uint16_t offset, uint16_t value)
{
    asm volatile("movw %w0, %%gs\n\tmovw %1, %%gs:(%k2)"
                 :
                 : "r"(segment), "r"(value), "r"(uint32_t{offset})
                 : "memory");
}

// Bytes between the data segment and segment:offset (which must not cross
// the end of that segment).
void pc_far_copy_in(void* to, uint16_t segment, uint16_t offset, size_t n);
void pc_far_copy_out(uint16_t segment, uint16_t offset, const void* from, size_t n);

// What the start-up code kept: the segment of the program's PSP, the
// segment of its environment block (PSP:2Ch), and the command tail as DOS
// gave it (PSP:80h: its length, then the text ending in CR), copied before
// anything could use the default DTA that shares its place.
extern "C" uint16_t dos_psp_segment;
extern "C" uint16_t dos_environment_segment;
extern "C" unsigned char dos_command_tail[128];

// The data segment's own heap and stack, as the linker script lays them out.
size_t dos_heap_bytes();
size_t dos_stack_bytes();
// The most of the stack used so far (the start-up code fills it with a
// pattern; this finds the deepest byte changed).
size_t dos_stack_used();

// The errno value for a DOS error code (AX after a call that set carry).
int dos_error_errno(uint16_t code);
