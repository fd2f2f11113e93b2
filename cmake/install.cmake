# Installation: the public headers, both libraries, the tool (when it is built), a CMake
# package and a pkg-config file, in the GNU layout under any --prefix. Tests and the
# benchmark stay in the build tree.
include(CMakePackageConfigHelpers)

set(ORVELIN_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/orvelin)

# A prefix gets the whole installation or nothing: a build of some targets alone (the
# tool, say) is refused before the first file is copied.
set(ORVELIN_INSTALLED_TARGETS orvelin orvelin_shared)
if(TARGET orvelin-convert)
  list(APPEND ORVELIN_INSTALLED_TARGETS orvelin-convert)
endif()
set(ORVELIN_INSTALLED_FILES "")
foreach(target IN LISTS ORVELIN_INSTALLED_TARGETS)
  string(APPEND ORVELIN_INSTALLED_FILES " \"$<TARGET_FILE:${target}>\"")
endforeach()
install(CODE "
  foreach(file IN ITEMS ${ORVELIN_INSTALLED_FILES})
    if(NOT EXISTS \"\${file}\")
      message(FATAL_ERROR \"\${file} is not built; nothing installed. Build first: \"
        \"cmake --build ${CMAKE_BINARY_DIR}\")
    endif()
  endforeach()")

install(DIRECTORY include/orvelin DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS orvelin orvelin_shared EXPORT orvelinTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET orvelin-convert)
  install(TARGETS orvelin-convert RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(EXPORT orvelinTargets NAMESPACE orvelin:: DESTINATION ${ORVELIN_CMAKE_DIR})
configure_package_config_file(cmake/orvelinConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/orvelinConfig.cmake INSTALL_DESTINATION ${ORVELIN_CMAKE_DIR})
# 0.x keeps one soname, so one major version is one interface.
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/orvelinConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/orvelinConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/orvelinConfigVersion.cmake DESTINATION ${ORVELIN_CMAKE_DIR})

# Libs.private: what a static link needs besides the archive, the C++ runtime (see the
# static library's target). A sanitized build's flags go into Libs: the shared library
# needs the sanitizer runtimes loaded first as well.
list(TRANSFORM ORVELIN_CXX_RUNTIME PREPEND -l OUTPUT_VARIABLE ORVELIN_PC_LIBS_PRIVATE)
list(JOIN ORVELIN_PC_LIBS_PRIVATE " " ORVELIN_PC_LIBS_PRIVATE)
set(ORVELIN_PC_LIBS "-L\${libdir} -lorvelin" ${ORVELIN_SANITIZE_LINK_FLAGS})
list(JOIN ORVELIN_PC_LIBS " " ORVELIN_PC_LIBS)

# The prefix is found from the file's own place, so the package works under whatever
# --prefix it is installed into.
set(ORVELIN_PC_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
if(IS_ABSOLUTE ${CMAKE_INSTALL_LIBDIR})
  set(ORVELIN_PC_PREFIX ${CMAKE_INSTALL_PREFIX})
else()
  file(RELATIVE_PATH up /prefix/${ORVELIN_PC_DIR} /prefix)
  string(REGEX REPLACE "/$" "" up "${up}")
  set(ORVELIN_PC_PREFIX "\${pcfiledir}/${up}")
endif()
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE ${CMAKE_INSTALL_${dir}})
    set(ORVELIN_PC_${dir} ${CMAKE_INSTALL_${dir}})
  else()
    set(ORVELIN_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
configure_file(cmake/orvelin.pc.in ${CMAKE_CURRENT_BINARY_DIR}/orvelin.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/orvelin.pc DESTINATION ${ORVELIN_PC_DIR})
