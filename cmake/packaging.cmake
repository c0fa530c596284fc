# Debian packages, one per install component, on which lintian reports no
# error and no warning (`make package`: cpack -G DEB in build/package):
#  - daycount: the program, its manual page and its bash completion; it
#    links the kit statically, so a run loads nothing more;
#  - libdaycount-winkit<major>: the kit's shared library;
#  - libdaycount-winkit-dev: what a program needs to build on the kit
#    (install_kit.cmake's kit_development component).
# The packages are the same bytes from any checkout of the same commit:
# `make package` sets SOURCE_DATE_EPOCH, the time every file and archive
# member gets, to the last commit's time when it is not set.
#
# CPack runs this same file twice more.  Once the packages are built
# (CPACK_POST_BUILD_SCRIPTS below), each is packed again by dpkg-deb with
# what CPack 3.25 cannot give a library's package: the Multi-Arch field, and
# the ldconfig trigger in place of maintainer scripts that call ldconfig.
if(DEFINED CPACK_PACKAGE_FILES)
  foreach(deb IN LISTS CPACK_PACKAGE_FILES)
    get_filename_component(name "${deb}" NAME)
    string(REGEX REPLACE "_.*" "" package "${name}")
    if(NOT package IN_LIST CPACK_DAYCOUNT_LIBRARY_PACKAGES)
      continue()
    endif()
    set(tree "${CPACK_TOPLEVEL_DIRECTORY}/repack/${package}")
    file(REMOVE_RECURSE "${tree}")
    file(MAKE_DIRECTORY "${CPACK_TOPLEVEL_DIRECTORY}/repack")
    execute_process(COMMAND dpkg-deb --raw-extract "${deb}" "${tree}" COMMAND_ERROR_IS_FATAL ANY)
    file(READ "${tree}/DEBIAN/control" control)
    string(REPLACE "\nSection:" "\nMulti-Arch: same\nSection:" control "${control}")
    file(WRITE "${tree}/DEBIAN/control" "${control}")
    if(EXISTS "${tree}/DEBIAN/shlibs")
      file(REMOVE "${tree}/DEBIAN/postinst" "${tree}/DEBIAN/postrm")
      file(WRITE "${tree}/DEBIAN/triggers" "activate-noawait ldconfig\n")
    endif()
    execute_process(COMMAND dpkg-deb --root-owner-group -Zxz --build "${tree}" "${deb}"
                    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  return()
endif()

# And before it builds them (CPACK_PRE_BUILD_SCRIPTS), on the staged files:
# binaries and the shared library lose the sections nothing needs at run
# time, manual pages go in gzip'd, as Debian keeps them, and each package
# gets its Debian documents.
if(DEFINED CPACK_TEMPORARY_INSTALL_DIRECTORY)
  set(readable OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  macro(run)
    execute_process(COMMAND ${ARGV} RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "${ARGV} failed")
    endif()
  endmacro()
  # (file(COPY_FILE), not file(INSTALL): CPack's DESTDIR is set here.)
  macro(add_file source destination)
    get_filename_component(directory "${destination}" DIRECTORY)
    file(MAKE_DIRECTORY "${directory}")
    file(COPY_FILE "${source}" "${destination}")
    file(CHMOD "${destination}" PERMISSIONS ${readable})
  endmacro()

  foreach(component IN LISTS CPACK_COMPONENTS_ALL)
    string(TOUPPER ${component} upper)
    set(package ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
    set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/${component}${CPACK_PACKAGING_INSTALL_PREFIX}")

    # As dh_strip does: CPack's strip keeps the compiler's notes.
    file(GLOB binaries "${root}/bin/*" "${root}/lib/*/*.so.*")
    foreach(binary IN LISTS binaries)
      if(NOT IS_SYMLINK "${binary}")
        run(${CPACK_DAYCOUNT_STRIP} --remove-section=.comment --remove-section=.note "${binary}")
      endif()
    endforeach()
    # The static library keeps its symbols (a program links by them); only
    # the debugging sections go, as dh_strip takes them.
    file(GLOB archives "${root}/lib/*/*.a")
    foreach(archive IN LISTS archives)
      run(${CPACK_DAYCOUNT_STRIP} --strip-debug --remove-section=.comment "${archive}")
    endforeach()

    file(GLOB_RECURSE pages "${root}/share/man/man*/*.[1-9]")
    foreach(page IN LISTS pages)
      run(gzip -9nf "${page}")
    endforeach()

    # The copyright file carries the licence.
    file(GLOB_RECURSE licences "${root}/share/doc/*/LICENSE")
    if(licences)
      file(REMOVE ${licences})
    endif()
    set(doc "${root}/share/doc/${package}")
    add_file("${CPACK_DAYCOUNT_PACKAGING_DIR}/copyright" "${doc}/copyright")
    add_file("${CPACK_DAYCOUNT_CHANGELOG}" "${doc}/changelog.Debian")
    run(gzip -9nf "${doc}/changelog.Debian")
    set(overrides "${CPACK_DAYCOUNT_PACKAGING_DIR}/${component}.lintian-overrides")
    if(EXISTS "${overrides}")
      add_file("${overrides}" "${root}/share/lintian/overrides/${package}")
    endif()
  endforeach()
  return()
endif()

set(DAYCOUNT_MAINTAINER "daycount developers <daycount@example.org>" CACHE STRING
    "The packages' maintainer, \"Name <address>\"")
set(DAYCOUNT_HOMEPAGE "" CACHE STRING "The packages' home page (none when empty)")
set(daycount_package_release 1)
set(daycount_package_version ${PROJECT_VERSION}-${daycount_package_release})
set(daycount_kit_package libdaycount-winkit${PROJECT_VERSION_MAJOR})

# The changelog's newest entry names the version packaged.
set(daycount_changelog ${PROJECT_BINARY_DIR}/packaging/changelog)
configure_file(packaging/changelog.in ${daycount_changelog} @ONLY)
file(STRINGS ${daycount_changelog} newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^daycount \\(${daycount_package_version}\\) ")
  message(FATAL_ERROR "packaging/changelog.in: its first entry is not version "
                      "${daycount_package_version}: add an entry")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME daycount)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "daycount developers")
set(CPACK_PACKAGE_CONTACT "${DAYCOUNT_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_FILE})
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_FILE})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL daycount kit kit_development)
# For the pre-build step above.
set(CPACK_DAYCOUNT_STRIP "${CMAKE_STRIP}")
set(CPACK_DAYCOUNT_PACKAGING_DIR "${PROJECT_SOURCE_DIR}/packaging")
set(CPACK_DAYCOUNT_CHANGELOG "${daycount_changelog}")
set(CPACK_DAYCOUNT_LIBRARY_PACKAGES ${daycount_kit_package} libdaycount-winkit-dev)

set(CPACK_DEBIAN_PACKAGE_SOURCE daycount)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${daycount_package_release})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${DAYCOUNT_MAINTAINER}")
if(DAYCOUNT_HOMEPAGE)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${DAYCOUNT_HOMEPAGE}")
endif()
# Dependencies come from dpkg-shlibdeps: libc only, as libgcc is linked in
# and libstdc++ is not needed.  libtinfo, the terminal's capabilities, is
# loaded with dlopen, which dpkg-shlibdeps cannot see: named here, for the
# program and the shared library (the -dev package depends on the latter).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libtinfo6")
# The shared library's shlibs file: a program built against this version
# needs this version or a later one of the same soname.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")

set(CPACK_DEBIAN_DAYCOUNT_PACKAGE_NAME daycount)
set(CPACK_DEBIAN_DAYCOUNT_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_DAYCOUNT_DESCRIPTION
    "netmail day of today or of a date, for bulletin-board sysops
daycount computes the netmail day (whole days from 1 January 1987) of today,
of a given date or of a typed date and shows it in a framed colour window in
the terminal. It can write a batch file that sets an environment variable to
the day, and tells how many days old an echo's control file is.")

# What the kit is, in both of its packages' descriptions.
set(daycount_kit_about
    "daycount's window kit composes framed, shadowed pop-up windows off screen and
puts them on a PC-style 80 x 25 text console, which it draws in the terminal
with colours and the code page 437 line-drawing characters, or prints as
text in a pipe. Under it lie the console's keys and speaker and a few
system services: the clock, file search, text files written safely.")

set(CPACK_DEBIAN_KIT_PACKAGE_NAME ${daycount_kit_package})
set(CPACK_DEBIAN_KIT_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_KIT_DESCRIPTION
    "framed, shadowed text windows in the terminal (shared library)
${daycount_kit_about}
.
This package holds the shared library.")

set(CPACK_DEBIAN_KIT_DEVELOPMENT_PACKAGE_NAME libdaycount-winkit-dev)
set(CPACK_DEBIAN_KIT_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_KIT_DEVELOPMENT_PACKAGE_DEPENDS "${daycount_kit_package} (= ${daycount_package_version})")
set(CPACK_DEBIAN_KIT_DEVELOPMENT_DESCRIPTION
    "framed, shadowed text windows in the terminal (development files)
${daycount_kit_about}
.
This package holds the headers (C++17 and later), the static library, the
CMake package and the pkg-config files, the kit's function list and an
example.")

include(CPack)
