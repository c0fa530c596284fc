// The process state a test of the drive map changes: every DAYCOUNT_DRIVE_X
// variable and the working directory.  `save` remembers both and clears the
// variables; `restore` puts both back (once; later calls do nothing).
#pragma once

#include <optional>
#include <string>

class drive_map_guard {
public:
    void save();
    void restore();

    static std::string variable(char letter) { return std::string("DAYCOUNT_DRIVE_") + letter; }
    static void map(char letter, const std::string& directory);

private:
    bool saved_ = false;
    std::string working_directory_;
    std::optional<std::string> drives_[26];
};
