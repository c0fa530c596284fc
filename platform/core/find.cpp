// sys_find_first and sys_find_next on every back end: one sys_find_each
// over the directory keeps the matches, sorted by their bytes ("directory
// order"), for the search to step through.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <daycount/platform/system.h>

namespace {

// The matches of a search so far, as sys_find_first collects them.
struct collected {
    find_result::match* names = nullptr;
    size_t count = 0, capacity = 0;
    bool out_of_memory = false;
};

bool collect(void* context, const char* name, size_t length)
{
    auto& into = *static_cast<collected*>(context);
    if (into.count == into.capacity) {
        size_t capacity = into.capacity ? into.capacity * 2 : 16;
        void* grown = capacity <= UINT32_MAX / sizeof *into.names
                          ? mem_alloc_far(static_cast<uint32_t>(capacity * sizeof *into.names))
                          : nullptr;
        if (!grown) {
            into.out_of_memory = true;
            return false;
        }
        if (into.count)
            std::memcpy(grown, into.names, into.count * sizeof *into.names);
        mem_free(into.names);
        into.names = static_cast<find_result::match*>(grown);
        into.capacity = capacity;
    }
    std::memcpy(into.names[into.count], name, length + 1);
    ++into.count;
    return true;
}

int by_bytes(const void* a, const void* b)
{
    return std::strcmp(static_cast<const char*>(a), static_cast<const char*>(b));
}

}  // namespace

find_result::~find_result() { sys_find_close(*this); }

void sys_find_close(find_result& result)
{
    mem_free(result.matches);
    result.matches = nullptr;
    result.match_count = 0;
    result.next_match = 0;
}

int sys_find_first(const char* pattern, find_result& result, int attributes)
{
    sys_find_close(result);
    result.name[0] = '\0';
    collected found;
    // Matches that could not all be kept are a failure, not "nothing found":
    // the caller tells the two apart by errno.
    int error = sys_find_each(pattern, attributes, collect, &found, nullptr) != 0 ? errno
                : found.out_of_memory                                           ? ENOMEM
                : found.count == 0                                              ? ENOENT
                                                                                : 0;
    if (error) {
        mem_free(found.names);
        errno = error;
        return -1;
    }
    std::qsort(found.names, found.count, sizeof *found.names, by_bytes);
    result.matches = found.names;
    result.match_count = found.count;
    return sys_find_next(result);
}

int sys_find_next(find_result& result)
{
    if (result.next_match >= result.match_count) {
        sys_find_close(result);
        return -1;
    }
    std::memcpy(result.name, result.matches[result.next_match++], sizeof result.name);
    return 0;
}
