# The window kit as an installed package, in two install components (the
# Debian packages libdaycount-winkit<N> and libdaycount-winkit-dev):
#  - kit: the shared library, libdaycount-winkit.so.<major> (kit and
#    platform in one library);
#  - kit_development: the public headers under include/daycount/ (winkit/,
#    platform/ and version.h, so that includes read
#    <daycount/winkit/text_window.h> inside the project and out), the .so
#    link, the static library libdaycount-winkit.a, a CMake package
#    exporting daycount::winkit and daycount::platform (shared) and
#    daycount::winkit_static and daycount::platform_static, the pkg-config
#    files daycount-winkit.pc (shared) and daycount-winkit-static.pc, and
#    docs/winkit.md with the examples.
#
#   find_package(daycount 2 REQUIRED COMPONENTS winkit)
#   target_link_libraries(app PRIVATE daycount::winkit)
#
#   g++ app.cpp $(pkg-config --cflags --libs daycount-winkit)
include(CMakePackageConfigHelpers)

set(daycount_kit_component kit)
set(daycount_development_component kit_development)
set(daycount_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/daycount)
set(DAYCOUNT_KIT_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/libdaycount-winkit-dev CACHE PATH
    "Where the window kit's documents and examples go (under the prefix)")

foreach(header IN LISTS daycount_public_headers)
  get_filename_component(header_dir ${header} DIRECTORY)
  install(FILES include/daycount/${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/daycount/${header_dir}
          COMPONENT ${daycount_development_component})
endforeach()
foreach(header IN LISTS daycount_generated_headers)
  install(FILES ${PROJECT_BINARY_DIR}/include/daycount/${header}
          DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/daycount COMPONENT ${daycount_development_component})
endforeach()
foreach(header IN LISTS daycount_backend_headers)
  get_filename_component(header_dir ${header} DIRECTORY)
  install(FILES ${daycount_backend_include}/daycount/${header}
          DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/daycount/${header_dir} COMPONENT ${daycount_development_component})
endforeach()

# A shared library is not executable (Debian's rule, which lintian checks).
install(TARGETS daycount_winkit_shared EXPORT daycount_targets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT ${daycount_kit_component}
                NAMELINK_COMPONENT ${daycount_development_component}
                PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(TARGETS daycount_winkit_static EXPORT daycount_targets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT ${daycount_development_component})
install(EXPORT daycount_targets NAMESPACE daycount:: FILE daycountTargets.cmake
        DESTINATION ${daycount_cmake_dir} COMPONENT ${daycount_development_component})

configure_package_config_file(cmake/daycountConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/daycountConfig.cmake
                              INSTALL_DESTINATION ${daycount_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/daycountConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/daycountConfig.cmake
              ${PROJECT_BINARY_DIR}/daycountConfigVersion.cmake
        DESTINATION ${daycount_cmake_dir} COMPONENT ${daycount_development_component})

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
# The shared library, and the static one by its file's name (a plain -l
# takes the shared one wherever both lie).
set(daycount_pc_name daycount-winkit)
set(daycount_pc_kind "")
set(daycount_pc_libs "-L\${libdir} -ldaycount-winkit")
configure_file(cmake/daycount-winkit.pc.in ${PROJECT_BINARY_DIR}/daycount-winkit.pc @ONLY)
set(daycount_pc_name daycount-winkit-static)
set(daycount_pc_kind ", static library")
set(daycount_pc_libs "\${libdir}/libdaycount-winkit.a")
configure_file(cmake/daycount-winkit.pc.in ${PROJECT_BINARY_DIR}/daycount-winkit-static.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/daycount-winkit.pc ${PROJECT_BINARY_DIR}/daycount-winkit-static.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT ${daycount_development_component})

install(FILES docs/winkit.md LICENSE DESTINATION ${DAYCOUNT_KIT_DOCDIR}
        COMPONENT ${daycount_development_component})
install(FILES examples/CMakeLists.txt examples/hello_window.cpp examples/kit_demo.cpp
        DESTINATION ${DAYCOUNT_KIT_DOCDIR}/examples COMPONENT ${daycount_development_component})
