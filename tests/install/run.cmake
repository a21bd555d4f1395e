# SPDX-License-Identifier: BSD-2-Clause
# Copyright (c) 2026 the tavel authors
# cmake -P driver of the install test (arguments: see tests/install/CMakeLists.txt).
cmake_minimum_required(VERSION 3.25)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    list(JOIN ARGN " " cmd)
    message(FATAL_ERROR "failed (${rc}): ${cmd}")
  endif()
endfunction()

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

message(STATUS "install into ${prefix}")
set(config_arg "")
if(CONFIG)
  set(config_arg --config ${CONFIG})
endif()
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} ${config_arg})

# The installed program runs from the prefix as it is: it finds the installed
# library through its install RPATH (on Windows, the DLL beside it).
file(GLOB tool ${prefix}/bin/tavel ${prefix}/bin/tavel.exe)
if(tool)
  message(STATUS "run the installed ${tool}")
  run(${EMULATOR} ${tool} selftest)
endif()

# Each consumer project: configure against the prefix with find_package(tavel
# CONFIG), build, run its tests.
set(n 0)
foreach(project IN LISTS PROJECTS)
  math(EXPR n "${n} + 1")
  set(bin ${WORK_DIR}/cmake${n})
  message(STATUS "consumer project ${project}")
  set(cmake_args -S ${project} -B ${bin} -G ${GENERATOR}
    -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_C_COMPILER=${C_COMPILER}
    "-DCMAKE_C_FLAGS=${C_FLAGS}")
  if(TOOLCHAIN_FILE)
    # A cross toolchain looks for packages under its own root only.
    list(APPEND cmake_args -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE}
      -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=BOTH)
  endif()
  run(${CMAKE_COMMAND} ${cmake_args})
  run(${CMAKE_COMMAND} --build ${bin})
  if(WINDOWS)
    # The DLL sits beside the programs, where the Windows loader looks first.
    file(GLOB dlls ${prefix}/bin/*.dll)
    file(COPY ${dlls} DESTINATION ${bin})
  endif()
  run(${CMAKE_CTEST_COMMAND} --test-dir ${bin} --output-on-failure --no-tests=error)
endforeach()

# The consumer with pkg-config.
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_LIBDIR} "")
file(GLOB_RECURSE pcs ${prefix}/tavel.pc)
if(NOT pcs)
  message(FATAL_ERROR "no tavel.pc under ${prefix}")
endif()
list(GET pcs 0 pc)
get_filename_component(pcdir ${pc} DIRECTORY)
set(ENV{PKG_CONFIG_LIBDIR} ${pcdir})
execute_process(COMMAND ${PKG_CONFIG} --cflags --libs tavel OUTPUT_VARIABLE pcflags
  RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "pkg-config --cflags --libs tavel failed")
endif()
message(STATUS "pkg-config: ${pcflags}")
separate_arguments(pcflags UNIX_COMMAND "${pcflags}")
separate_arguments(cflags UNIX_COMMAND "${C_FLAGS}")
file(MAKE_DIRECTORY ${WORK_DIR}/pc)
if(WINDOWS)
  set(app_pc ${WORK_DIR}/pc/app.exe)
  file(GLOB dlls ${prefix}/bin/*.dll)
  file(COPY ${dlls} DESTINATION ${WORK_DIR}/pc)
  set(rpath "")
else()
  set(app_pc ${WORK_DIR}/pc/app)
  # Where the library lies: the -L directory pkg-config gave.
  string(REGEX MATCH "-L[^;]+" libdir "${pcflags}")
  string(SUBSTRING "${libdir}" 2 -1 libdir)
  set(rpath -Wl,-rpath,${libdir})
endif()
run(${C_COMPILER} ${cflags} -std=c99 -Wall -Wextra -Wpedantic -Werror
  ${PKG_CONFIG_APP} -o ${app_pc} ${pcflags} ${rpath})
message(STATUS "run ${app_pc}")
run(${EMULATOR} ${app_pc})
