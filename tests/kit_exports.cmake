# The kit's shipped libraries export the names the installed headers
# declare and nothing else: for each library, every global symbol it
# defines must be one that docs/winkit_api.cpp uses (an undefined symbol of
# its object), which uses each of those names once.  They hold none of the
# tests' hooks, not even as local symbols.  And winkit.md's tables name the
# same functions and variables as that file.
#
#   cmake -DNM=nm -DCXXFILT=c++filt -DAPI_OBJECT=winkit_api.o
#         -DLIBRARIES="libdaycount-winkit.so;libdaycount-winkit.a"
#         -DTEST_HOOKS=libdaycount_test_hooks.a
#         -DFUNCTION_LIST=docs/winkit.md -P tests/kit_exports.cmake
# Exits with 77 (skipped) without nm or c++filt.
cmake_minimum_required(VERSION 3.25)

foreach(tool NM CXXFILT)
  if(NOT EXISTS "${${tool}}")
    message("skipped: no ${tool} (binutils) to read the libraries' symbols")
    cmake_language(EXIT 77)
  endif()
endforeach()

# The names of the symbols `nm --format=posix ARGS...` lists.
function(symbol_names result)
  execute_process(COMMAND ${NM} --format=posix ${ARGN} OUTPUT_VARIABLE listing
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${NM} ${ARGN} failed")
  endif()
  string(REGEX MATCHALL "[^\n]+" lines "${listing}")
  set(names "")
  foreach(line IN LISTS lines)
    # "name type [value size]"; an archive's member headings end in a colon.
    if(line MATCHES "^([^ ]+) [A-Za-z] ?")
      list(APPEND names "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES names)
  set(${result} "${names}" PARENT_SCOPE)
endfunction()

# c++filt reads the names from a file: one a line.
function(demangle result)
  set(file "${CMAKE_CURRENT_BINARY_DIR}/kit_exports_names.txt")
  string(REPLACE ";" "\n" text "${ARGN}")
  file(WRITE "${file}" "${text}\n")
  execute_process(COMMAND ${CXXFILT} INPUT_FILE "${file}" OUTPUT_VARIABLE plain)
  file(REMOVE "${file}")
  string(REGEX MATCHALL "[^\n]+" plain "${plain}")
  set(${result} "${plain}" PARENT_SCOPE)
endfunction()

symbol_names(used -u "${API_OBJECT}")
symbol_names(hooks -g --defined-only "${TEST_HOOKS}")
set(failures "")
foreach(library IN LISTS LIBRARIES)
  symbol_names(held --defined-only "${library}")
  set(hooks_held "")
  foreach(symbol IN LISTS held)
    if(symbol IN_LIST hooks)
      list(APPEND hooks_held ${symbol})
    endif()
  endforeach()
  if(hooks_held)
    demangle(hooks_held ${hooks_held})
    list(JOIN hooks_held ", " hooks_held)
    string(APPEND failures "${library} holds the tests' hooks: ${hooks_held}\n")
  endif()
  if(library MATCHES "\\.so")
    symbol_names(exported -D --defined-only "${library}")
  else()
    symbol_names(exported -g --defined-only "${library}")
  endif()
  # AddressSanitizer's indicators of the exported variables, in sanitized
  # builds.
  list(FILTER exported EXCLUDE REGEX "^__odr_asan")
  set(extra ${exported})
  list(REMOVE_ITEM extra ${used})
  if(extra)
    demangle(extra ${extra})
    list(JOIN extra "\n  " extra)
    string(APPEND failures "${library} exports what no installed header declares:\n  ${extra}\n")
  endif()
endforeach()

# The functions and variables of winkit.md's tables: the backquoted names in
# each row's first cell.
file(STRINGS "${FUNCTION_LIST}" rows REGEX "^\\| *`")
set(documented "")
set(documented_functions "")
foreach(row IN LISTS rows)
  string(REGEX REPLACE "^\\|([^|]*)\\|.*" "\\1" cell "${row}")
  string(REGEX MATCHALL "`[a-z_][a-z0-9_]*(\\([^`]*\\))?`" names "${cell}")
  foreach(name IN LISTS names)
    string(REGEX MATCH "[a-z_][a-z0-9_]*" bare "${name}")
    list(APPEND documented ${bare})
    if(name MATCHES "\\(")
      list(APPEND documented_functions ${bare})
    endif()
  endforeach()
endforeach()

# The API's names as winkit.md writes them (no arguments, no member
# functions): what the file uses that the libraries define (the last
# library's exports; the file links against each), not the C library's.
set(api_exported "")
foreach(symbol IN LISTS used)
  if(symbol IN_LIST exported)
    list(APPEND api_exported ${symbol})
  endif()
endforeach()
demangle(api_names ${api_exported})
set(api_bare "")
foreach(name IN LISTS api_names)
  if(NOT name MATCHES "::")
    string(REGEX REPLACE "\\(.*" "" name "${name}")
    list(APPEND api_bare ${name})
  endif()
endforeach()

set(undocumented ${api_bare})
list(REMOVE_ITEM undocumented ${documented})
if(undocumented)
  list(JOIN undocumented ", " undocumented)
  string(APPEND failures "winkit.md's tables do not list: ${undocumented}\n")
endif()
set(unused ${documented_functions})
list(REMOVE_ITEM unused ${api_bare})
if(unused)
  list(JOIN unused ", " unused)
  string(APPEND failures "winkit.md lists functions that docs/winkit_api.cpp does not use "
                         "or the libraries do not export: ${unused}\n")
endif()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
list(LENGTH api_bare count)
message("the libraries export the ${count} names of the installed headers, as winkit.md lists them")
