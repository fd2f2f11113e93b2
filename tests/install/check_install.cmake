# One step of the install test, run by CTest as a script:
#   STEP=install      install the build into WORK/prefix and check what it holds;
#   STEP=<link>       build examples/convert_frame.c against that prefix as a project of
#                     its own (see consumer/CMakeLists.txt) and run it;
#   STEP=subdirectory in WORK, build the example in a project that adds this source
#                     tree with add_subdirectory, install that project and check what
#                     it holds.
set(prefix ${WORK}/prefix)

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

# A prefix holds exactly the headers, the libraries, the tool when it is built, and the
# two package descriptions, the version links pointing the right way.
function(check_prefix prefix with_tool config)
  file(GLOB headers RELATIVE ${SOURCE_DIR}/include ${SOURCE_DIR}/include/orvelin/*.h)
  list(TRANSFORM headers PREPEND ${INCLUDEDIR}/)
  set(expected ${headers}
    ${LIBDIR}/liborvelin.a ${LIBDIR}/liborvelin.so ${LIBDIR}/liborvelin.so.0
    ${LIBDIR}/liborvelin.so.${PROJECT_VERSION} ${LIBDIR}/pkgconfig/orvelin.pc
    ${LIBDIR}/cmake/orvelin/orvelinConfig.cmake ${LIBDIR}/cmake/orvelin/orvelinConfigVersion.cmake
    ${LIBDIR}/cmake/orvelin/orvelinTargets.cmake
    ${LIBDIR}/cmake/orvelin/orvelinTargets-${config}.cmake)
  if(with_tool)
    list(APPEND expected ${BINDIR}/orvelin-convert)
  endif()
  file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${prefix} ${prefix}/*)
  list(SORT expected)
  list(SORT installed)
  if(NOT installed STREQUAL expected)
    list(JOIN installed "\n  " i)
    list(JOIN expected "\n  " e)
    message(FATAL_ERROR "installed in ${prefix}:\n  ${i}\nexpected:\n  ${e}")
  endif()
  # The version links: the development name to the soname, the soname to the file.
  foreach(link IN ITEMS "liborvelin.so:liborvelin.so.0" "liborvelin.so.0:liborvelin.so.${PROJECT_VERSION}")
    string(REPLACE ":" ";" link "${link}")
    list(GET link 0 name)
    list(GET link 1 target)
    file(READ_SYMLINK ${prefix}/${LIBDIR}/${name} got)
    if(NOT got STREQUAL target)
      message(FATAL_ERROR "${name} links to '${got}', not ${target}")
    endif()
  endforeach()
endfunction()

set(config noconfig)
set(config_args "")
if(CONFIG)
  string(TOLOWER ${CONFIG} config)
  set(config_args --config ${CONFIG})
endif()

if(STEP STREQUAL "install")
  file(REMOVE_RECURSE ${WORK})
  run("cmake --install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} ${config_args})
  check_prefix(${prefix} ${TOOL} ${config})
  if(TOOL)
    run("the installed orvelin-convert --help" ${prefix}/${BINDIR}/orvelin-convert --help)
  endif()
  return()
endif()

if(STEP STREQUAL "subdirectory")
  # A project of a user's that builds orvelin from its sources: only the library, with
  # none of the tool's, the tests' or the benchmark's packages (the project fails when
  # orvelin looks for one).
  set(dir ${WORK})
  file(REMOVE_RECURSE ${dir})
  run("configuring the subdirectory project" ${CMAKE_COMMAND}
    -S ${SOURCE_DIR}/tests/install/consumer -B ${dir}/build -G ${GENERATOR}
    -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    "-DCMAKE_BUILD_TYPE=${CONFIG}" -DORVELIN_LINK=subdirectory -DORVELIN_TREE=${SOURCE_DIR}
    -DEXAMPLE=${SOURCE_DIR}/examples/convert_frame.c)
  # An installation from a build of part of it writes nothing.
  run("building the static library alone" ${CMAKE_COMMAND} --build ${dir}/build
    --target orvelin --parallel 4)
  execute_process(COMMAND ${CMAKE_COMMAND} --install ${dir}/build --prefix ${dir}/prefix
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(REGEX REPLACE "[ \n]+" " " flat "${out}")  # CMake wraps its messages
  if(rc EQUAL 0 OR NOT flat MATCHES "liborvelin.so.${PROJECT_VERSION} is not built; nothing installed")
    message(FATAL_ERROR "installing a partial build did not refuse (${rc}):\n${out}")
  endif()
  if(EXISTS ${dir}/prefix)
    message(FATAL_ERROR "installing a partial build wrote into ${dir}/prefix")
  endif()
  run("building the subdirectory project" ${CMAKE_COMMAND} --build ${dir}/build --parallel 4)
  run("running the subdirectory program" ${dir}/build/convert_frame)
  if(NOT output MATCHES "^converted 1, mean R")
    message(FATAL_ERROR "subdirectory: unexpected output:\n${output}")
  endif()
  run("installing the subdirectory project" ${CMAKE_COMMAND} --install ${dir}/build
    --prefix ${dir}/prefix)
  check_prefix(${dir}/prefix OFF ${config})
  return()
endif()

set(dir ${WORK}/${STEP})
file(REMOVE_RECURSE ${dir})
# Only this prefix: no orvelin of the machine's may stand in for it.
set(ENV{PKG_CONFIG_PATH} ${prefix}/${LIBDIR}/pkgconfig)
set(ENV{PKG_CONFIG_LIBDIR} ${prefix}/${LIBDIR}/pkgconfig)
run("configuring the ${STEP} program" ${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/install/consumer
  -B ${dir} -G ${GENERATOR} -DCMAKE_C_COMPILER=${C_COMPILER} "-DCMAKE_BUILD_TYPE=${CONFIG}"
  -DCMAKE_PREFIX_PATH=${prefix} -DORVELIN_LINK=${STEP}
  -DEXAMPLE=${SOURCE_DIR}/examples/convert_frame.c)
run("building the ${STEP} program" ${CMAKE_COMMAND} --build ${dir})

set(program ${dir}/convert_frame)
run("readelf" ${READELF} -d ${program})
string(FIND "${output}" "[liborvelin.so.0]" needed)
if(STEP MATCHES "shared$" AND needed EQUAL -1)
  message(FATAL_ERROR "${STEP}: the program does not load liborvelin.so.0:\n${output}")
elseif(STEP MATCHES "static$" AND NOT needed EQUAL -1)
  message(FATAL_ERROR "${STEP}: the program loads liborvelin.so.0, not the archive:\n${output}")
endif()

# pkg-config gives no run path: the user points the loader at the prefix.
if(STEP STREQUAL "pkg-config-shared")
  set(ENV{LD_LIBRARY_PATH} ${prefix}/${LIBDIR})
endif()
run("running the ${STEP} program" ${program})
if(NOT output MATCHES "^converted 1, mean R")
  message(FATAL_ERROR "${STEP}: unexpected output:\n${output}")
endif()
message(STATUS "${STEP}: ${output}")
