# A Debian package of the program: `make package` (cpack -G DEB in
# build/release) gives build/release/daycount_<version>-<release>_<arch>.deb,
# on which lintian reports no error and no warning.  It holds the program's
# install component (the binary, its manual page and whatever else installs
# without a component of its own), not the window kit's headers and
# libraries.
#
# CPack runs this same file once more on the staged files before it builds
# the package (CPACK_PRE_BUILD_SCRIPTS below): the binary loses the sections
# nothing needs at run time, the manual page goes in gzip'd, as Debian keeps
# them, and the Debian documents join them.
if(DEFINED CPACK_TEMPORARY_INSTALL_DIRECTORY)
  set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
  set(readable OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  macro(run)
    execute_process(COMMAND ${ARGV} RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "${ARGV} failed")
    endif()
  endmacro()

  # As dh_strip does: CPack's strip keeps the compiler's notes.
  file(GLOB programs "${root}/bin/*")
  foreach(program IN LISTS programs)
    run(${CPACK_DAYCOUNT_STRIP} --remove-section=.comment --remove-section=.note "${program}")
  endforeach()

  file(GLOB_RECURSE pages "${root}/share/man/man*/*.[1-9]")
  foreach(page IN LISTS pages)
    run(gzip -9nf "${page}")
  endforeach()

  # (file(COPY_FILE), not file(INSTALL): CPack's DESTDIR is set here.)
  macro(add_file source destination)
    get_filename_component(directory "${destination}" DIRECTORY)
    file(MAKE_DIRECTORY "${directory}")
    file(COPY_FILE "${source}" "${destination}")
    file(CHMOD "${destination}" PERMISSIONS ${readable})
  endmacro()
  set(doc "${root}/share/doc/${CPACK_PACKAGE_NAME}")
  add_file("${CPACK_DAYCOUNT_PACKAGING_DIR}/copyright" "${doc}/copyright")
  add_file("${CPACK_DAYCOUNT_CHANGELOG}" "${doc}/changelog.Debian")
  run(gzip -9nf "${doc}/changelog.Debian")
  add_file("${CPACK_DAYCOUNT_PACKAGING_DIR}/lintian-overrides"
           "${root}/share/lintian/overrides/${CPACK_PACKAGE_NAME}")
  return()
endif()

set(DAYCOUNT_MAINTAINER "daycount developers <daycount@example.org>" CACHE STRING
    "The package's maintainer, \"Name <address>\"")
set(DAYCOUNT_HOMEPAGE "" CACHE STRING "The package's home page (none when empty)")
set(daycount_package_release 1)

# The changelog's newest entry names the version packaged.
set(daycount_changelog ${PROJECT_BINARY_DIR}/packaging/changelog)
configure_file(packaging/changelog.in ${daycount_changelog} @ONLY)
file(STRINGS ${daycount_changelog} newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^daycount \\(${PROJECT_VERSION}-${daycount_package_release}\\) ")
  message(FATAL_ERROR "packaging/changelog.in: its first entry is not version "
                      "${PROJECT_VERSION}-${daycount_package_release}: add an entry")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME daycount)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "daycount developers")
set(CPACK_PACKAGE_CONTACT "${DAYCOUNT_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "netmail day of today or of a date, for bulletin-board sysops")
set(CPACK_PACKAGE_DESCRIPTION
    "daycount computes the netmail day (whole days from 1 January 1987) of today,
of a given date or of a typed date and shows it in a framed colour window in
the terminal. It can write a batch file that sets an environment variable to
the day, and tells how many days old an echo's control file is.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_FILE})
# The program's component only (see CMAKE_INSTALL_DEFAULT_COMPONENT_NAME).
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};daycount;daycount;/")
# For the pre-build step above.
set(CPACK_DAYCOUNT_STRIP "${CMAKE_STRIP}")
set(CPACK_DAYCOUNT_PACKAGING_DIR "${PROJECT_SOURCE_DIR}/packaging")
set(CPACK_DAYCOUNT_CHANGELOG "${daycount_changelog}")

set(CPACK_DEBIAN_PACKAGE_NAME daycount)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${daycount_package_release})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${DAYCOUNT_MAINTAINER}")
if(DAYCOUNT_HOMEPAGE)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${DAYCOUNT_HOMEPAGE}")
endif()
# Dependencies come from dpkg-shlibdeps: libc only, as libgcc is linked in
# and libstdc++ is not needed.  libtinfo, the terminal's capabilities, is
# loaded with dlopen, which dpkg-shlibdeps cannot see: named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libtinfo6")

include(CPack)
