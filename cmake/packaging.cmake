# A Debian package of the installed files: `make package` (cpack -G DEB in
# build/release) gives build/release/daycount_<version>_<arch>.deb.
#
# CPack runs this same file once more on the staged files before it builds
# the package (CPACK_PRE_BUILD_SCRIPTS below): the manual page goes in
# gzip'd, as Debian keeps them, without a time stamp.
if(DEFINED CPACK_TEMPORARY_INSTALL_DIRECTORY)
  file(GLOB_RECURSE pages "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/man/man*/*.[1-9]")
  foreach(page IN LISTS pages)
    execute_process(COMMAND gzip -9nf "${page}" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "gzip ${page} failed")
    endif()
  endforeach()
  return()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME daycount)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "daycount developers")
set(CPACK_PACKAGE_CONTACT "daycount developers <daycount@localhost>")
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

set(CPACK_DEBIAN_PACKAGE_NAME daycount)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
# Dependencies come from dpkg-shlibdeps: libc only, as libstdc++ and libgcc
# are linked in.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
