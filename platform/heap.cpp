// The one heap.  Each block carries its size in front of it so that the
// bytes in use can be held against a limit that tests set.
#include <cstdint>
#include <cstdlib>

#include "platform/system.h"

namespace {

size_t limit = SIZE_MAX;
size_t in_use = 0;

struct alignas(std::max_align_t) block_header {
    size_t size;
};

void* allocate(size_t size)
{
    if (size > limit || in_use > limit - size)
        return nullptr;
    auto* header = static_cast<block_header*>(std::malloc(sizeof(block_header) + size));
    if (!header)
        return nullptr;
    header->size = size;
    in_use += size;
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
    in_use -= header->size;
    std::free(header);
}

void mem_set_limit(size_t bytes) { limit = bytes; }
size_t mem_in_use() { return in_use; }
