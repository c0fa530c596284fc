// The heap: the part of the data segment between the end of the program's
// data and the bottom of its stack (the linker script places both).  Free
// blocks are kept in address order, first fit, and a freed block merges
// with free neighbours, so a run that frees everything gets the whole heap
// back as one block.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/dos/pc.h"

extern "C" char __heap_start[], __heap_end[];

namespace {

// The unit of the heap: every block is a whole number of headers, its own
// header first.
struct alignas(std::max_align_t) header {
    header* next;  // the next free block (free blocks only)
    size_t units;  // the block's size, its header included
};

header* free_list = nullptr;
bool started = false;

void start_heap()
{
    started = true;
    auto* first = reinterpret_cast<header*>(__heap_start);
    first->next = nullptr;
    first->units = dos_heap_bytes() / sizeof(header);
    free_list = first;
}

header* header_of(void* block) { return static_cast<header*>(block) - 1; }

}  // namespace

size_t dos_heap_bytes()
{
    return static_cast<size_t>(__heap_end - __heap_start) / sizeof(header) * sizeof(header);
}

extern "C" {

void* malloc(size_t size)
{
    if (!started)
        start_heap();
    if (size > dos_heap_bytes()) {
        errno = ENOMEM;
        return nullptr;
    }
    size_t units = (size + sizeof(header) - 1) / sizeof(header) + 1;
    for (header **link = &free_list, *block; (block = *link); link = &block->next) {
        if (block->units < units)
            continue;
        if (block->units == units) {
            *link = block->next;
        } else {  // the block's tail end is given; its front stays free
            block->units -= units;
            block += block->units;
            block->units = units;
        }
        return block + 1;
    }
    errno = ENOMEM;
    return nullptr;
}

void free(void* p)
{
    if (!p)
        return;
    header* block = header_of(p);
    header* before = nullptr;
    header* after = free_list;
    while (after && after < block) {
        before = after;
        after = after->next;
    }
    block->next = after;
    if (after && block + block->units == after) {
        block->units += after->units;
        block->next = after->next;
    }
    if (before && before + before->units == block) {
        before->units += block->units;
        before->next = block->next;
    } else if (before) {
        before->next = block;
    } else {
        free_list = block;
    }
}

void* calloc(size_t count, size_t size)
{
    if (size && count > SIZE_MAX / size) {
        errno = ENOMEM;
        return nullptr;
    }
    void* block = malloc(count * size);
    if (block)
        memset(block, 0, count * size);
    return block;
}

void* realloc(void* p, size_t size)
{
    if (!p)
        return malloc(size);
    size_t room = (header_of(p)->units - 1) * sizeof(header);
    if (size <= room)
        return p;
    void* grown = malloc(size);
    if (grown) {
        memcpy(grown, p, room);
        free(p);
    }
    return grown;
}

}  // extern "C"
