// The one heap.  Each block carries its size in front of it so that the
// bytes in use can be held against a limit that tests set.  The blocks are
// also linked from here, so that a block held to the end of the run (the
// host directory) is still known at exit rather than looking lost.
#include "platform/core/heap.h"

#include <cstdint>
#include <cstdlib>

#include <daycount/platform/system.h>

size_t dc_heap_limit = SIZE_MAX;
size_t dc_heap_in_use = 0;

namespace {

struct alignas(std::max_align_t) block_header {
    block_header* prev;
    block_header* next;
    size_t size;
};

block_header* blocks = nullptr;

void* allocate(size_t size)
{
    if (size > dc_heap_limit || dc_heap_in_use > dc_heap_limit - size)
        return nullptr;
    auto* header = static_cast<block_header*>(std::malloc(sizeof(block_header) + size));
    if (!header)
        return nullptr;
    *header = {nullptr, blocks, size};
    if (blocks)
        blocks->prev = header;
    blocks = header;
    dc_heap_in_use += size;
    return header + 1;
}

}  // namespace

void* mem_alloc(uint16_t size) { return allocate(size); }
void* mem_alloc_far(uint32_t size) { return allocate(size); }

void mem_free(void* block)
{
    if (!block)
        return;
    auto* header = static_cast<block_header*>(block) - 1;
    if (header->prev)
        header->prev->next = header->next;
    else
        blocks = header->next;
    if (header->next)
        header->next->prev = header->prev;
    dc_heap_in_use -= header->size;
    std::free(header);
}
