// The echo control files F<day><nnn>.<Exx> in \MAILIN\ of the current drive,
// then of C:, D: and E:, as the echo age check, --age and --echoes find
// them.  One search rule serves all three, so that the overview and the
// check never disagree: on each drive in that order, the first name in byte
// order whose four day characters are a number; the first drive that has
// one ends the search.  Each drive's directory is read once.
#pragma once

#include <cstddef>
#include <cstdint>

#include <daycount/platform/path_buffer.h>

struct echo_file {
    char echo[8];    // "EXX/NNN": the check's argument, upper case
    char drive;      // the drive whose \MAILIN\ holds it; 0: the host root
    uint8_t search;  // which search of the drive order found it (0 first)
    int32_t day;     // the netmail day its name carries (echo_file_day)
    char name[13];   // the name as the directory holds it
};

// The netmail day that a control file's four day characters (its name from
// the second character) carry on netmail day `today`: read as "%4ld" reads
// them, and four digits as netmail_day_of_four_digits gives them (from day
// 10000 on, the latest day not after today that ends in them).  False when
// they hold no number: not a control file.
bool echo_file_day(const char* characters, int32_t today, int32_t& day);

// A \MAILIN\ that cannot be searched (unreadable, named only by case twins,
// on a current drive that a removed working directory leaves undefined) is
// told on standard error, and the search goes on; one that is missing holds
// no control file.  Memory that runs out is not "nothing found": the search
// ends, with report_out_of_memory.
enum class echo_lookup : uint8_t { found, none, out_of_memory };

// The control file of the echo that argument names by the window's rule
// (app/echo_argument.h): its characters make the pattern F????nnn.Exx; its
// day as echo_file_day gives it on `today`.  An argument that names no
// file's echo finds nothing.  With host_path, also the file's host path.
echo_lookup echo_find(const char* argument, int32_t today, echo_file& found, dc_path_buffer* host_path);

// Every echo's control file, one row per echo, in no particular order: the
// file echo_find would give for that echo on `today`.  Only names whose echo
// characters an Exx/nnn argument can name exactly are taken (printable
// ASCII, no separator, no wildcard).  False, with the list empty, when
// memory ran out.
struct echo_list {
    echo_file* rows = nullptr;
    size_t count = 0;
};
bool echo_find_all(int32_t today, echo_list& list);
void echo_list_free(echo_list& list);
