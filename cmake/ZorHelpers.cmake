# Adds each named subdirectory that holds a CMakeLists.txt.
# Lets a subsystem appear in the build the moment its first code lands,
# without touching the parent list.
macro(zor_add_subdirectories_if_present)
  foreach(_zor_dir ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_zor_dir}/CMakeLists.txt)
      add_subdirectory(${_zor_dir})
    endif()
  endforeach()
endmacro()

# Adds every child folder (sorted) of each named folder that holds a
# CMakeLists.txt: deliverables grouped under one folder (post/ncsend,
# post/postaux, macro/zsl, bench/contour ...) land without a shared list.
macro(zor_add_child_directories)
  foreach(_zor_group ${ARGN})
    file(GLOB _zor_children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
         ${CMAKE_CURRENT_SOURCE_DIR}/${_zor_group}/*/CMakeLists.txt)
    list(SORT _zor_children)
    foreach(_zor_child ${_zor_children})
      get_filename_component(_zor_child_dir ${_zor_child} DIRECTORY)
      add_subdirectory(${_zor_child_dir})
    endforeach()
  endforeach()
endmacro()

# zor_add_test(NAME name SOURCES a.cpp b.cpp LIBS lib1 lib2
#              [INCLUDES dir ...] [DEFINITIONS NAME=value ...] [DEPENDS target ...])
# One GoogleTest executable, linked with the shared test helpers
# (test_support/); its cases are registered with CTest one by one
# and run with the test binary's folder as the working directory. Tests keep
# the registry-shaped settings in memory (ZOR_REGISTRY=:memory:), so that no
# test reads or changes the user's settings; a test that needs the file
# names one itself. INCLUDES, DEFINITIONS and DEPENDS are the test's own
# include folders, compile definitions and the programs it starts, so that
# nothing outside this function names a test target (the build without
# tests configures). SERIAL runs the cases alone, for tests whose outcome
# depends on the timing of a real screen's input.
function(zor_add_test)
  if(NOT ZOR_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "SERIAL" "NAME" "SOURCES;LIBS;INCLUDES;DEFINITIONS;DEPENDS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  # The shared test helpers first, so that the libraries they call follow
  # them on the link line.
  target_link_libraries(${T_NAME} PRIVATE zor_test_support ${T_LIBS} GTest::gtest GTest::gtest_main
                        GTest::gmock)
  if(T_INCLUDES)
    target_include_directories(${T_NAME} PRIVATE ${T_INCLUDES})
  endif()
  if(T_DEFINITIONS)
    target_compile_definitions(${T_NAME} PRIVATE ${T_DEFINITIONS})
  endif()
  if(T_DEPENDS)
    add_dependencies(${T_NAME} ${T_DEPENDS})
  endif()
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests ZOR_NOT_PRODUCT ON)
  set(_serial "")
  if(T_SERIAL)
    set(_serial RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(${T_NAME}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 ENVIRONMENT "ZOR_REGISTRY=:memory:" ${_serial})
endfunction()

# zor_add_host_test(NAME name SCRIPT file.zui [FILES file ...] [ARGS arg ...]
#                   [ABSENT name ...] [REGISTRY settings.reg])
# A UI-driver script run by the real host program with every library of a
# run: zor --headless --timeout 60 --script file.zui ARGS..., with the
# settings in memory, in a fresh folder build/tests/host/NAME holding copies
# of FILES (models the script opens and saves); a parameter file the run
# stores goes into that folder too (ZORPARAM), never beside the program
# shared by every test. Passes when zor exits with 0
# and none of the ABSENT files (names in that folder) is there afterwards.
# REGISTRY starts the run from the settings of that file (the text form of
# the settings store), copied into the folder, instead of empty ones.
function(zor_add_host_test)
  if(NOT ZOR_BUILD_TESTS OR NOT TARGET zor)
    return()
  endif()
  cmake_parse_arguments(H "" "NAME;SCRIPT;REGISTRY" "FILES;ARGS;ABSENT" ${ARGN})
  set(_dir ${CMAKE_BINARY_DIR}/tests/host/${H_NAME})
  set(_registry ":memory:")
  if(H_REGISTRY)
    list(APPEND H_FILES ${H_REGISTRY})
    get_filename_component(_name ${H_REGISTRY} NAME)
    set(_registry ${_dir}/${_name})
  endif()
  add_test(NAME ${H_NAME}
    COMMAND ${CMAKE_COMMAND} -DZOR=$<TARGET_FILE:zor> -DDIR=${_dir}
            -DSCRIPT=${H_SCRIPT} "-DFILES=${H_FILES}" "-DARGS=${H_ARGS}" "-DABSENT=${H_ABSENT}"
            -P ${PROJECT_SOURCE_DIR}/cmake/RunHostTest.cmake)
  set_tests_properties(${H_NAME} PROPERTIES ENVIRONMENT "ZOR_REGISTRY=${_registry};ZORPARAM=${_dir}/" TIMEOUT 120)
endfunction()

# zor_add_benchmark(NAME name SOURCES a.cpp LIBS lib1)
function(zor_add_benchmark)
  if(NOT ZOR_BUILD_BENCH)
    return()
  endif()
  find_package(benchmark REQUIRED)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
  set_target_properties(${B_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench ZOR_NOT_PRODUCT ON)
endfunction()

# zor_add_clipper_benchmark(NAME name SOURCES a.cpp LIBS lib1)
# A benchmark side by side with Clipper 6.4 (Debian libpolyclipping-dev), a
# dependency of the benchmarks only: without it the benchmark is not built.
function(zor_add_clipper_benchmark)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  find_package(PkgConfig QUIET)
  if(PkgConfig_FOUND)
    pkg_check_modules(POLYCLIPPING QUIET IMPORTED_TARGET GLOBAL polyclipping)
  endif()
  if(TARGET PkgConfig::POLYCLIPPING)
    zor_add_benchmark(NAME ${B_NAME} SOURCES ${B_SOURCES} LIBS ${B_LIBS} PkgConfig::POLYCLIPPING)
  else()
    message(STATUS "polyclipping not found: ${B_NAME} is not built")
  endif()
endfunction()

# zor_add_occt_benchmark(NAME name SOURCES a.cpp LIBS lib1 [TOPOLOGY])
# A benchmark side by side with OpenCASCADE's geometry (zor_occt), or with
# its shapes too (zor_occt_topology) when TOPOLOGY is given; OpenCASCADE is
# a dependency of benchmarks and tests only: without it the benchmark is not
# built. The model's test fixtures are on the benchmark's include path.
function(zor_add_occt_benchmark)
  cmake_parse_arguments(B "TOPOLOGY" "NAME" "SOURCES;LIBS" ${ARGN})
  if(B_TOPOLOGY)
    zor_find_occt_topology()
    set(_occt zor_occt_topology)
  else()
    zor_find_occt()
    set(_occt zor_occt)
  endif()
  if(NOT TARGET ${_occt})
    message(STATUS "OpenCASCADE not found: ${B_NAME} is not built")
    return()
  endif()
  zor_add_benchmark(NAME ${B_NAME} SOURCES ${B_SOURCES} LIBS ${B_LIBS} ${_occt})
  if(TARGET ${B_NAME})
    target_include_directories(${B_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/core/model/tests)
  endif()
endfunction()

# zor_add_program_test(NAME name PROGRAM target SCRIPT file.zui [FILES file ...]
#                      [ARGS arg ...] [EXPECT_STATUS n] [OUTPUT regex] [BEFORE command arg ...]
#                      [INPUT file] [NO_DISPLAY])
# A UI-driver script run by one of the system's separate programs:
# PROGRAM --script file.zui ARGS..., with the settings in memory, in a fresh
# folder build/tests/programs/NAME holding copies of FILES (and the
# parameter file, ZORPARAM). Passes when the
# program exits with EXPECT_STATUS (0) and, when given, its output matches
# OUTPUT. A test with no SCRIPT runs PROGRAM ARGS... alone. BEFORE is a
# command run first in the folder (a file the program reads is made by it).
# INPUT is the program's standard input (none by default). NO_DISPLAY runs
# it as on a machine without a display.
function(zor_add_program_test)
  if(NOT ZOR_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(P "NO_DISPLAY" "NAME;PROGRAM;SCRIPT;EXPECT_STATUS;OUTPUT;INPUT" "FILES;ARGS;BEFORE" ${ARGN})
  if(NOT P_INPUT)
    set(P_INPUT /dev/null)
  endif()
  if(NOT DEFINED P_EXPECT_STATUS)
    set(P_EXPECT_STATUS 0)
  endif()
  set(_args ${P_ARGS})
  if(P_SCRIPT)
    set(_args --script ${P_SCRIPT} ${P_ARGS})
  endif()
  add_test(NAME ${P_NAME}
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${P_PROGRAM}> -DDIR=${CMAKE_BINARY_DIR}/tests/programs/${P_NAME}
            "-DFILES=${P_FILES}" "-DARGS=${_args}" -DEXPECT_STATUS=${P_EXPECT_STATUS} "-DOUTPUT=${P_OUTPUT}"
            "-DBEFORE=${P_BEFORE}" -DINPUT=${P_INPUT}
            -P ${PROJECT_SOURCE_DIR}/cmake/RunProgramTest.cmake)
  set_tests_properties(${P_NAME} PROPERTIES ENVIRONMENT
    "ZOR_REGISTRY=:memory:;ZORPARAM=${CMAKE_BINARY_DIR}/tests/programs/${P_NAME}/" TIMEOUT 120)
  # NO_DISPLAY: run as on a machine without a display (and soon done).
  if(P_NO_DISPLAY)
    set_tests_properties(${P_NAME} PROPERTIES TIMEOUT 30
      ENVIRONMENT_MODIFICATION "DISPLAY=unset:;WAYLAND_DISPLAY=unset:;SDL_VIDEODRIVER=unset:")
  endif()
endfunction()

# zor_exports(library)
# Builds a shared library with hidden visibility: only what carries the
# library's export macro (<NAME>_API from its export.h: what another
# library, a program, the host or a test calls) leaves it. Of an exported
# class, the member functions defined in its header stay hidden too: every
# caller compiles its own copy, and whether the library holds one at all is
# the compiler's inlining choice, which gcc and clang make apart. The test
# <library>_exported_symbols lists what the built library exports (its C++
# runtime instantiations aside) and fails on a symbol that is not in
# exported_symbols.txt beside the calling CMakeLists.txt (or the list named
# by the second argument, for a folder that builds several libraries), or on
# one listed there that is gone. After a deliberate change of the library's
# face, `scripts/exported_symbols.sh --write build/bin/lib<library>.so <list>`
# writes the list anew.
function(zor_exports library)
  set(list exported_symbols.txt)
  if(ARGC GREATER 1)
    set(list ${ARGV1})
  endif()
  # The layers of a layered library copy these options.
  target_compile_options(${library} PRIVATE -fvisibility=hidden -fvisibility-inlines-hidden)
  if(NOT ZOR_BUILD_TESTS)
    return()
  endif()
  add_test(NAME ${library}_exported_symbols
    COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/exported_symbols.sh $<TARGET_FILE:${library}>
            ${CMAKE_CURRENT_SOURCE_DIR}/${list})
endfunction()

# zor_find_occt_libraries(out lib ...): the paths of the OpenCASCADE
# libraries in out, or out empty when one of them is missing.
function(zor_find_occt_libraries out)
  set(_found)
  foreach(_lib ${ARGN})
    find_library(ZOR_OCCT_${_lib} ${_lib})
    if(NOT ZOR_OCCT_${_lib})
      set(${out} "" PARENT_SCOPE)
      return()
    endif()
    list(APPEND _found ${ZOR_OCCT_${_lib}})
  endforeach()
  set(${out} ${_found} PARENT_SCOPE)
endfunction()

# zor_find_occt(): OpenCASCADE's geometry libraries (Debian libocct-*-dev,
# installed by scripts/setup.sh) as the target zor_occt, the independent
# reference of tests and benchmarks; of the product only the IGES
# translator links it (through zor_occt_exchange). Without them zor_occt
# does not exist and its users are not built.
function(zor_find_occt)
  if(TARGET zor_occt)
    return()
  endif()
  find_path(ZOR_OCCT_INCLUDE_DIR Standard.hxx PATH_SUFFIXES opencascade)
  zor_find_occt_libraries(_zor_occt_libraries TKernel TKMath TKG2d TKG3d TKGeomBase TKGeomAlgo)
  if(NOT _zor_occt_libraries OR NOT ZOR_OCCT_INCLUDE_DIR)
    return()
  endif()
  add_library(zor_occt INTERFACE IMPORTED GLOBAL)
  target_include_directories(zor_occt SYSTEM INTERFACE ${ZOR_OCCT_INCLUDE_DIR})
  target_link_libraries(zor_occt INTERFACE ${_zor_occt_libraries})
endfunction()

# zor_find_occt_exchange(): OpenCASCADE's STEP and IGES readers (Debian
# libocct-data-exchange-dev) as the target zor_occt_exchange: the exchange
# tests' reference reader and the IGES translator's reader; without them
# the target does not exist.
function(zor_find_occt_exchange)
  zor_find_occt()
  if(TARGET zor_occt_exchange OR NOT TARGET zor_occt)
    return()
  endif()
  zor_find_occt_libraries(_zor_occt_libraries TKXSBase TKSTEPBase TKSTEPAttr TKSTEP209 TKSTEP TKIGES TKBRep TKTopAlgo
                          TKShHealing)
  if(NOT _zor_occt_libraries)
    return()
  endif()
  add_library(zor_occt_exchange INTERFACE IMPORTED GLOBAL)
  target_link_libraries(zor_occt_exchange INTERFACE ${_zor_occt_libraries} zor_occt)
endfunction()

# zor_find_occt_topology(): OpenCASCADE's shapes and their algorithms
# (Debian libocct-modeling-algorithms-dev, -modeling-data-dev) as the
# target zor_occt_topology: the anchor of benchmarks that compare with
# algorithms working on faces and wires (BRepProj_Projection), and of the
# tests that check sections of offset shapes (BRepAlgoAPI_Section,
# BRepOffsetAPI_MakeOffsetShape); without them the target does not exist.
function(zor_find_occt_topology)
  zor_find_occt()
  if(TARGET zor_occt_topology OR NOT TARGET zor_occt)
    return()
  endif()
  zor_find_occt_libraries(_zor_occt_libraries TKBRep TKTopAlgo TKBool TKBO TKOffset)
  if(NOT _zor_occt_libraries)
    return()
  endif()
  add_library(zor_occt_topology INTERFACE IMPORTED GLOBAL)
  target_link_libraries(zor_occt_topology INTERFACE ${_zor_occt_libraries} zor_occt)
endfunction()

# zor_find_dxflib(): dxflib (Debian libdxflib-dev, installed by
# scripts/setup.sh) as the target zor_dxflib, the DXF tests' reference
# reader and the DXF benchmark's anchor; without it the target does not
# exist.
function(zor_find_dxflib)
  if(TARGET zor_dxflib)
    return()
  endif()
  find_path(ZOR_DXFLIB_INCLUDE_DIR dl_dxf.h PATH_SUFFIXES dxflib)
  find_library(ZOR_DXFLIB_LIBRARY dxflib)
  if(NOT ZOR_DXFLIB_INCLUDE_DIR OR NOT ZOR_DXFLIB_LIBRARY)
    return()
  endif()
  add_library(zor_dxflib INTERFACE IMPORTED GLOBAL)
  target_include_directories(zor_dxflib SYSTEM INTERFACE ${ZOR_DXFLIB_INCLUDE_DIR})
  target_link_libraries(zor_dxflib INTERFACE ${ZOR_DXFLIB_LIBRARY})
endfunction()
