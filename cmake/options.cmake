# Compiler options shared by every target of the project.  Warnings are
# never errors here: CMakePresets.json, which developers and CI use, turns
# them into errors (CMAKE_COMPILE_WARNING_AS_ERROR); a user's plain build
# with a newer compiler and a new warning still builds.
function(daycount_set_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(DAYCOUNT_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                                             -fno-sanitize-recover=all)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# Hardened as Debian's default build flags harden a package (dpkg-buildflags):
# fortified string and I/O calls, the strong stack protector and format
# checks; executables are position independent with read-only relocations.
# Not `-z now`, which Debian's defaults leave out too: eager binding of
# every symbol at start costs this short-lived program about a fifth of a
# run.  The fortified calls need the optimiser, and the sanitizers bring
# their own checks, so no debug, sanitizer or fuzzing build takes them.
# Flags that already set _FORTIFY_SOURCE (a distribution's) win.
set(daycount_fortify "")
if(DAYCOUNT_HARDEN AND NOT DAYCOUNT_SANITIZE AND NOT DAYCOUNT_FUZZ
   AND NOT "${CMAKE_CXX_FLAGS} ${CMAKE_C_FLAGS}" MATCHES "_FORTIFY_SOURCE")
  set(daycount_fortify $<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
endif()

function(daycount_harden target)
  if(DAYCOUNT_HARDEN)
    target_compile_options(${target} PRIVATE -fstack-protector-strong -Wformat
                                             -Werror=format-security)
    target_compile_definitions(${target} PRIVATE ${daycount_fortify})
  endif()
endfunction()

if(DAYCOUNT_HARDEN)
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES C CXX)
endif()
function(daycount_harden_executable target)
  if(DAYCOUNT_HARDEN)
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_link_options(${target} PRIVATE -Wl,-z,relro)
  endif()
endfunction()

# The code the program links: it throws nothing and carries no run-time type
# information, so it needs nothing of the C++ run-time library (see the
# daycount target).  Tests and tools built on it keep both.
function(daycount_program_code target)
  daycount_set_options(${target})
  daycount_harden(${target})
  target_compile_options(${target} PRIVATE -fno-exceptions -fno-rtti)
endfunction()

# The kit's shared library: linked as C code, as the program is (the kit
# needs nothing of the C++ run-time library), recording only the libraries
# it uses, every symbol found when it is linked and its relocations
# read-only once loaded.  Built with the sanitizers, it takes their
# run-times as the program does.
function(daycount_shared_library target)
  target_link_options(${target} PRIVATE -Wl,--as-needed)
  if(DAYCOUNT_SANITIZE)
    daycount_set_options(${target})
  elseif(NOT DAYCOUNT_FUZZ)
    set_target_properties(${target} PROPERTIES LINKER_LANGUAGE C)
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
  if(DAYCOUNT_HARDEN)
    target_link_options(${target} PRIVATE -Wl,-z,relro)
  endif()
endfunction()
