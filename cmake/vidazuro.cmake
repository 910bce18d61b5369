# Helpers shared by every folder's CMakeLists.txt.
#
#   vz_library(vz_common SOURCES a.cpp b.cpp DEPS OpenSSL::Crypto PRIVATE_DEPS ...)
#   vz_test(common_test SOURCES a_test.cpp DEPS vz_common)
#
# Headers are included relative to the repository root: #include "common/json_object.h".

function(vz_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
endfunction()

# One GoogleTest executable; each TEST becomes its own CTest case (discovered when ctest runs, so a
# test binary that needs a database or a display is never started at build time).
function(vz_test name)
  cmake_parse_arguments(A "" "TIMEOUT" "SOURCES;DEPS;LABELS;DEFINITIONS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  if(A_DEFINITIONS)
    target_compile_definitions(${name} PRIVATE ${A_DEFINITIONS})
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${A_TIMEOUT} LABELS "${A_LABELS}")
endfunction()

function(vz_benchmark name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT VZ_BENCH)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()

# A libFuzzer target; built only with -DVZ_FUZZ=ON and clang.
function(vz_fuzzer name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT VZ_FUZZ)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()

# The usual shape of a folder: every *.cpp of the folder but the tests, benchmarks and fuzz targets
# makes the library; all *_test.cpp make one test executable; each *_bench.cpp a benchmark and each
# *_fuzz.cpp a fuzz target. Files are globbed so that adding one needs no edit here.
#
#   vz_folder(vz_common DEPS OpenSSL::Crypto TEST_DEPS ... TEST_DEFINITIONS ...)
function(vz_folder name)
  cmake_parse_arguments(A "" "TIMEOUT" "DEPS;PRIVATE_DEPS;TEST_DEPS;TEST_DEFINITIONS;TEST_LABELS;EXTRA_SOURCES" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "_(test|bench|fuzz)\\.cpp$")
  vz_library(${name} SOURCES ${srcs} ${A_EXTRA_SOURCES} DEPS ${A_DEPS} PRIVATE_DEPS ${A_PRIVATE_DEPS})

  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(tests)
    vz_test(${name}_test SOURCES ${tests} DEPS ${name} ${A_TEST_DEPS}
      DEFINITIONS ${A_TEST_DEFINITIONS} LABELS ${A_TEST_LABELS} TIMEOUT ${A_TIMEOUT})
  endif()

  file(GLOB benches CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_bench.cpp)
  foreach(b IN LISTS benches)
    get_filename_component(stem ${b} NAME_WE)
    vz_benchmark(${stem} SOURCES ${b} DEPS ${name} ${A_TEST_DEPS})
  endforeach()

  file(GLOB fuzzers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_fuzz.cpp)
  foreach(f IN LISTS fuzzers)
    get_filename_component(stem ${f} NAME_WE)
    vz_fuzzer(${stem} SOURCES ${f} DEPS ${name})
  endforeach()
endfunction()

# A library of test helpers (fixtures, stand-ins, waiting) in a folder `testing/`: its *.cpp files, or
# its headers alone. Only tests link it; no program does.
#
#   vz_testing_folder(vz_server_mysql_testing DEPS vz_server_mysql)
function(vz_testing_folder name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(srcs)
    vz_library(${name} SOURCES ${srcs} DEPS ${A_DEPS} GTest::gtest)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${A_DEPS} GTest::gtest)
  endif()
endfunction()
