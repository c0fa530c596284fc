// Bytes between the data segment and memory in other segments (pc.h).
#include "platform/dos/pc.h"

void pc_far_copy_in(void* to, uint16_t segment, uint16_t offset, size_t n)
{
    auto* d = static_cast<unsigned char*>(to);
    for (size_t i = 0; i < n; ++i)
        d[i] = pc_far_get8(segment, static_cast<uint16_t>(offset + i));
}

void pc_far_copy_out(uint16_t segment, uint16_t offset, const void* from, size_t n)
{
    const auto* s = static_cast<const unsigned char*>(from);
    for (size_t i = 0; i < n; ++i)
        pc_far_put8(segment, static_cast<uint16_t>(offset + i), s[i]);
}
