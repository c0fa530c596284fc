// The texts of the failures that the path layer and the file services
// name themselves (the dc_error_ codes), and of every errno value.
#include <cerrno>
#include <cstring>

#include <daycount/platform/system.h>

const char* file_error_text(int error)
{
    switch (error) {
    case dc_error_not_regular: return "Not a regular file";
    case dc_error_foreign_link: return "Symbolic link not owned by you or by root";
    case dc_error_ambiguous_name: return "Several names differ from it only in case";
    // The program words these itself; the nearest system texts stand in.
    case dc_error_other_names: return std::strerror(EMLINK);
    case dc_error_no_working_directory: return std::strerror(ENOENT);
    default: return std::strerror(error);
    }
}
