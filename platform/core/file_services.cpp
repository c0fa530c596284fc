// What the file services do the same on every back end (file_services.h).
#include "platform/core/file_services.h"

#include <cerrno>

#include "platform/core/split_path.h"

// Splits and resolves a search pattern before a search starts, and formats text for a file unless
// that file has already failed.
bool dc_find_start(const char* pattern, dc_path_buffer* directory, dos_resolved& resolved,
                   std::string_view& name_pattern)
{
    if (directory)
        *directory = dc_path_buffer();
    // Set first so that both early returns report it.
    errno = ENOENT;
    if (!pattern)
        return false;
    std::string_view whole = pattern;
    size_t name_start = dc_name_start(whole);
    name_pattern = {whole.data() + name_start, whole.size() - name_start};
    if (name_pattern.empty())
        return false;
    resolved = dos_resolve({whole.data(), name_start}, dos_lookup::existing);
    // Copied before the check, so a failed lookup still hands back the path for messages.
    if (directory)
        *directory = resolved.host;
    if (!resolved.ok) {
        errno = resolved.error;
        return false;
    }
    return true;
}

int dc_file_text(dc_formatted& out, int& file_error, const char* format, va_list arguments)
{
    if (file_error)
        return -1;
    int length = dc_vformat(out, format, arguments);
    // A format failure alone leaves file_error at 0, so later writes can still succeed.
    if (length < 0 && out.no_memory)
        file_error = ENOMEM;
    return length;
}
