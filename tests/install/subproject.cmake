# SPDX-License-Identifier: BSD-2-Clause
# Copyright (c) 2026 the tavel authors
# cmake -P driver of the subproject test: configure, build and run the parent
# project of tests/install/subproject.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK_DIR})
foreach(step
    "${CMAKE_COMMAND};-S;${SOURCE}/tests/install/subproject;-B;${WORK_DIR};-G;${GENERATOR};-DCMAKE_BUILD_TYPE=Release;-DTAVEL_SOURCE=${SOURCE};-DCMAKE_C_COMPILER=${C_COMPILER};-DCMAKE_CXX_COMPILER=${CXX_COMPILER};-DCMAKE_C_FLAGS=${C_FLAGS};-DCMAKE_CXX_FLAGS=${CXX_FLAGS};-DTAVEL_BUILD_TOOLS=OFF"
    "${CMAKE_COMMAND};--build;${WORK_DIR};--target;app"
    "${CMAKE_CTEST_COMMAND};--test-dir;${WORK_DIR};--output-on-failure;--no-tests=error")
  execute_process(COMMAND ${step} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${step}")
  endif()
endforeach()
