/*
 * Takes the drive variables and working directory away from a test's reach and puts them back,
 * with a flag that pairs each restore with a save.
 */
#include "support/drive_map.h"

#include <cstdlib>
#include <filesystem>

void drive_map_guard::save()
{
    working_directory_ = std::filesystem::current_path().string();
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const char* value = std::getenv(variable(letter).c_str());
        // An unset variable is kept apart from an empty one, so restore can unset it again.
        drives_[letter - 'A'] = value ? std::optional<std::string>(value) : std::nullopt;
        unsetenv(variable(letter).c_str());
    }
    saved_ = true;
}

void drive_map_guard::restore()
{
    // Without a save, the empty drives_ would unset every variable.
    if (!saved_)
        return;
    saved_ = false;
    std::filesystem::current_path(working_directory_);
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const auto& value = drives_[letter - 'A'];
        if (value)
            setenv(variable(letter).c_str(), value->c_str(), 1);
        else
            unsetenv(variable(letter).c_str());
    }
}

void drive_map_guard::map(char letter, const std::string& directory)
{
    setenv(variable(letter).c_str(), directory.c_str(), 1);
}
