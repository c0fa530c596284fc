// An echo on the command line, Exx/nnn: the one reading of it, by the two
// rules the program has for it.  Its control file is F????nnn.Exx.
#pragma once

// The echo an argument names: "EXX/NNN", upper case.
struct echo_name {
    char text[8];
};

enum class echo_rule {
    // Argument 1 of the DOS forms: E (either case), two characters and '/'
    // make an echo argument.  It names the seven characters from the E:
    // those past the seventh are ignored ("E01/1234" is E01/123), and a
    // wildcard among them searches as the file search reads it ("E0?/123").
    window,
    // --age: exactly Exx/nnn, and no separator or wildcard among the five
    // name characters: one echo, never whichever the search met first.
    age,
};

enum class echo_reading {
    not_echo,  // no echo argument by the rule
    no_file,   // an echo argument that no control file's name can match
               // (fewer than seven characters, a separator among them)
    named,     // the echo, in `name`
};
echo_reading read_echo_argument(const char* text, echo_rule rule, echo_name& name);

// Whether c may stand among an echo's name characters by --age's rule: no
// path separator, no wildcard.
bool echo_character_exact(char c);
