// A path's pieces, by DOS's rules on every back end: an optional drive, the
// directory up to the last separator (a backslash or a slash), the name and
// its extension.
#include <daycount/platform/system.h>

namespace {

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool has_drive(std::string_view path) { return path.size() >= 2 && is_letter(path[0]) && path[1] == ':'; }

}  // namespace

void sys_split_path(const char* path, dc_path_parts& parts)
{
    parts = {};
    if (!path)
        return;
    std::string_view rest = path;
    if (has_drive(rest)) {
        parts.drive = {rest.data(), 2};
        rest.remove_prefix(2);
    }
    size_t last_separator = rest.find_last_of("\\/");
    std::string_view file = rest;
    if (last_separator != std::string_view::npos) {
        parts.directory = {rest.data(), last_separator + 1};
        file.remove_prefix(last_separator + 1);
    }
    if (file == "." || file == "..") {
        parts.directory = rest;  // the directory runs on into it
        return;
    }
    size_t dot = file.rfind('.');
    parts.name = {file.data(), dot == std::string_view::npos ? file.size() : dot};
    if (dot != std::string_view::npos)
        parts.extension = {file.data() + dot, file.size() - dot};
}
