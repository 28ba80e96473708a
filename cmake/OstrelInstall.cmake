# Install rules of the CMake package: libraries, their public headers with those they include,
# and the package configuration that gives find_package(ostrel) its imported targets
# ostrel::<name>.
include(CMakePackageConfigHelpers)

# ostrel_install_library(TARGET): installs a static library of the package (imported as
# ostrel::<its EXPORT_NAME>). The target gives its installed include paths itself
# ($<INSTALL_INTERFACE:...>); a library that links another package adds its find_dependency() to
# ostrelConfig.cmake.in.
function(ostrel_install_library target)
  install(TARGETS ${target} EXPORT ostrelTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
endfunction()

# ostrel_install_headers(header...): installs the headers named from the source root
# (OstrelHeaders.cmake) under include/ostrel, keeping the paths the sources include them by:
# library/<path> as <path>, export/<name> as export/<name>.
function(ostrel_install_headers)
  foreach(header IN LISTS ARGN)
    if(header MATCHES "^library/(.*)$")
      set(installed ${CMAKE_MATCH_1})
    elseif(header MATCHES "^export/")
      set(installed ${header})
    else()
      message(FATAL_ERROR "${header}: an installed header lies below library/ or export/")
    endif()
    get_filename_component(directory ${installed} DIRECTORY)
    install(FILES ${PROJECT_SOURCE_DIR}/${header}
      DESTINATION ${OSTREL_INSTALL_INCLUDEDIR}/${directory})
  endforeach()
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
