# One static library per source folder. Sources are the folder's .cpp files
# except tests (*_test.cpp); tests are collected per folder into one
# executable that links the folder's library and the shared test support.

function(qf_compile_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(QF_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Most of a clang compile is spent reading the standard headers (and, in
# tests, gtest and gmock), so with clang each library target reuses one
# precompiled header of them, and each test program another; with ccache they
# need its pch sloppiness (set on the launcher in the top CMakeLists.txt) and
# no time stamp of the headers in them. GCC goes without: its precompiled
# headers (about 100 MB, read in whole by every compile) cost more time than
# they saved, most of it the system's in page faults.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(CMAKE_DISABLE_PRECOMPILE_HEADERS ON)
endif()
set(QF_PCH_STD <string> <string_view> <vector> <array> <map> <set> <memory>
               <functional> <algorithm> <optional> <filesystem> <fstream>
               <sstream> <cmath> <cstdint>)
function(qf_pch_flags target)
  if(CMAKE_CXX_COMPILER_LAUNCHER AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${target} PRIVATE -Xclang -fno-pch-timestamp)
  endif()
endfunction()

# The libraries and the harnesses: warnings, the shared precompiled header
# and, in a fuzzing build, the fuzzer's coverage (test programs go without:
# no harness runs their code).
function(qf_code_options target)
  qf_compile_options(${target})
  qf_pch_flags(${target})
  get_property(owner GLOBAL PROPERTY QF_LIBRARY_PCH)
  if(owner)
    target_precompile_headers(${target} REUSE_FROM ${owner})
  else()
    target_precompile_headers(${target} PRIVATE ${QF_PCH_STD})
    set_property(GLOBAL PROPERTY QF_LIBRARY_PCH ${target})
  endif()
  if(QF_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()

# Test code (the test programs and their shared support): warnings, and no
# optimisation in an optimised build or under the sanitizers; the code under
# test is built as the build type says. Under the sanitizers optimising the
# tests cost more time to compile than it saved in running them; in a Release
# build GCC 12's optimiser warned of what the tests' code does not do, an
# overlapping copy in the standard library's "literal" + std::string
# (-Wrestrict) and table rows with vectors used uninitialised
# (-Wmaybe-uninitialized). The support's precompiled header must be built with
# the same options as the programs that reuse it.
function(qf_test_code_options target)
  qf_compile_options(${target})
  qf_pch_flags(${target})
  if(QF_SANITIZE OR CMAKE_BUILD_TYPE)
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()

# A test program: the precompiled header of the shared test support (gtest,
# gmock and the standard headers), then registered with CTest. Its files are
# compiled together, up to 16 in one unit: each test file instantiates much
# the same gtest, gmock and standard templates, and compiling them once per
# program took a quarter of the time of once per file. So names private to a
# test file must differ across its program.
function(qf_test_program target)
  qf_test_code_options(${target})
  target_precompile_headers(${target} REUSE_FROM qf_test_support)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  qf_register_tests(${target})
endfunction()

if(QF_SANITIZE)
  add_compile_options(-O1 -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # The sanitizers' defaults for every program made after this (see the file).
  add_library(qf_sanitizer_options OBJECT ${CMAKE_CURRENT_LIST_DIR}/SanitizerOptions.cpp)
  link_libraries(qf_sanitizer_options)
endif()

if(QF_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "QF_FUZZ needs clang (CXX=clang++)")
  endif()
endif()

set(QF_TEST_DIRS "" CACHE INTERNAL "")

function(qf_library name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*_test.cpp)
  # Includes name a file by its path from src/ ("shapes/CShapeAdder.h"), or,
  # for a folder of its own beside src/, from the top ("standin/Host.h"):
  # only what links that library can reach its headers.
  if(dir MATCHES "^src/")
    set(include_root ${CMAKE_SOURCE_DIR}/src)
  else()
    set(include_root ${CMAKE_SOURCE_DIR})
  endif()
  if(tests)
    list(REMOVE_ITEM srcs ${tests})
  endif()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${include_root} ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${include_root} ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
  if(srcs)
    qf_code_options(${name})
  endif()
  set_property(GLOBAL APPEND PROPERTY QF_LIBRARIES ${name})
  set_property(GLOBAL PROPERTY QF_TESTS_${name} "${tests}")
endfunction()

# Adds the test executable of a library: its tests, the stand-in host and
# the shared fixtures (with the test programs' main).
function(qf_add_tests name)
  get_property(tests GLOBAL PROPERTY QF_TESTS_${name})
  if(NOT tests)
    return()
  endif()
  add_executable(${name}_tests ${tests})
  target_link_libraries(${name}_tests PRIVATE ${name} qf_test_support GTest::gtest GTest::gmock)
  qf_test_program(${name}_tests)
endfunction()

# Registers a test program with CTest: each test case on its own, or with
# QF_CTEST_PER_PROGRAM the whole program as one test. Starting a process per
# case costs about ten times the tests themselves (CI uses one per program).
function(qf_register_tests target)
  if(QF_CTEST_PER_PROGRAM)
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES ENVIRONMENT "QF_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  else()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "QF_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  endif()
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/TestFonts.cmake)
