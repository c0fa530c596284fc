# The window kit as an installed package: the public headers under
# include/daycount/ (winkit/ and platform/, so that includes read
# <daycount/winkit/text_window.h> inside the project and out), the two
# static libraries, a CMake package exporting daycount::winkit and
# daycount::platform, and daycount-winkit.pc.
#
#   find_package(daycount REQUIRED)
#   target_link_libraries(app PRIVATE daycount::winkit)
#
#   g++ -std=c++20 app.cpp $(pkg-config --cflags --libs daycount-winkit)
include(CMakePackageConfigHelpers)

set(daycount_kit_component daycount_development)
set(daycount_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/daycount)

foreach(header IN LISTS daycount_public_headers)
  get_filename_component(header_dir ${header} DIRECTORY)
  install(FILES include/daycount/${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/daycount/${header_dir}
          COMPONENT ${daycount_kit_component})
endforeach()
foreach(header IN LISTS daycount_backend_headers)
  get_filename_component(header_dir ${header} DIRECTORY)
  install(FILES ${daycount_backend_include}/daycount/${header}
          DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/daycount/${header_dir} COMPONENT ${daycount_kit_component})
endforeach()

install(TARGETS daycount_platform daycount_winkit EXPORT daycount_targets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT ${daycount_kit_component})
install(EXPORT daycount_targets NAMESPACE daycount:: FILE daycountTargets.cmake
        DESTINATION ${daycount_cmake_dir} COMPONENT ${daycount_kit_component})

configure_package_config_file(cmake/daycountConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/daycountConfig.cmake
                              INSTALL_DESTINATION ${daycount_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/daycountConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/daycountConfig.cmake
              ${PROJECT_BINARY_DIR}/daycountConfigVersion.cmake
        DESTINATION ${daycount_cmake_dir} COMPONENT ${daycount_kit_component})

# pkg-config: the prefix is found from where the .pc file lies, so that an
# install with `cmake --install --prefix DIR` (or a moved tree) is right.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(daycount_pc_prefix "${CMAKE_INSTALL_PREFIX}")
  cmake_path(APPEND CMAKE_INSTALL_PREFIX ${CMAKE_INSTALL_LIBDIR} OUTPUT_VARIABLE daycount_pc_libdir)
  cmake_path(APPEND CMAKE_INSTALL_PREFIX ${CMAKE_INSTALL_INCLUDEDIR}
             OUTPUT_VARIABLE daycount_pc_includedir)
else()
  file(RELATIVE_PATH daycount_pc_up /p/${CMAKE_INSTALL_LIBDIR}/pkgconfig /p)
  string(REGEX REPLACE "/$" "" daycount_pc_up "${daycount_pc_up}")
  set(daycount_pc_prefix "\${pcfiledir}/${daycount_pc_up}")
  set(daycount_pc_libdir "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
  set(daycount_pc_includedir "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
configure_file(cmake/daycount-winkit.pc.in ${PROJECT_BINARY_DIR}/daycount-winkit.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/daycount-winkit.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT ${daycount_kit_component})

install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT ${daycount_kit_component})
