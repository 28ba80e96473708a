# Install rules of the CMake package: libraries with their headers, and the package
# configuration that gives find_package(ostrel) its imported targets ostrel::<name>.
include(CMakePackageConfigHelpers)

# ostrel_install_library(TARGET HEADERS dir [SUBDIR name]): installs a static library of the
# package (imported as ostrel::<its EXPORT_NAME>) and every header below dir under
# include/ostrel (or include/ostrel/<name>), keeping the paths relative to dir that the sources
# include. The target gives its installed include paths itself ($<INSTALL_INTERFACE:...>); a
# library that links another package adds its find_dependency() to ostrelConfig.cmake.in.
function(ostrel_install_library target)
  cmake_parse_arguments(ARG "" "HEADERS;SUBDIR" "" ${ARGN})
  install(TARGETS ${target} EXPORT ostrelTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  set(destination ${OSTREL_INSTALL_INCLUDEDIR})
  if(ARG_SUBDIR)
    string(APPEND destination /${ARG_SUBDIR})
  endif()
  if(ARG_HEADERS)
    install(DIRECTORY ${ARG_HEADERS}/ DESTINATION ${destination} FILES_MATCHING PATTERN "*.h")
  endif()
endfunction()

# ostrel_install_package(): the package configuration, its version file and the exported
# targets; call it after every ostrel_install_library.
function(ostrel_install_package)
  install(EXPORT ostrelTargets NAMESPACE ostrel:: DESTINATION ${OSTREL_INSTALL_CMAKEDIR})
  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/ostrelConfig.cmake.in
    ${PROJECT_BINARY_DIR}/ostrelConfig.cmake
    INSTALL_DESTINATION ${OSTREL_INSTALL_CMAKEDIR}
    PATH_VARS OSTREL_INSTALL_SHAREDIR)
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/ostrelConfigVersion.cmake
    COMPATIBILITY SameMinorVersion)
  install(FILES ${PROJECT_BINARY_DIR}/ostrelConfig.cmake
    ${PROJECT_BINARY_DIR}/ostrelConfigVersion.cmake DESTINATION ${OSTREL_INSTALL_CMAKEDIR})
endfunction()
