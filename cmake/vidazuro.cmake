# Helpers shared by every folder's CMakeLists.txt.
#
#   vz_library(vz_common SOURCES a.cpp b.cpp DEPS OpenSSL::Crypto PRIVATE_DEPS ...)
#   vz_test(common_test SOURCES a_test.cpp DEPS vz_common)
#
# Headers are included relative to the repository root: #include "common/json_object.h".

option(VZ_PCH "Precompile the standard, Qt and test framework headers" ON)

# In `out`, how much of Qt `target` compiles against, through what it links and what those pass on
# (what a static library links privately carries no compile options): "widgets" for Qt Widgets, "core"
# for other Qt libraries only, "" for none.
function(vz_links_qt target out)
  set(seen "")
  set(todo ${target})
  set(found "")
  while(todo)
    list(POP_FRONT todo t)
    if(t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    if(t STREQUAL "Qt6::Widgets")
      set(found widgets)
      break()
    endif()
    if(t MATCHES "^Qt6::")
      set(found core)
    endif()
    if(NOT TARGET ${t})
      continue()
    endif()
    set(links "")
    if(t STREQUAL target)
      get_target_property(links ${t} LINK_LIBRARIES)
    else()
      get_target_property(links ${t} INTERFACE_LINK_LIBRARIES)
    endif()
    if(NOT links)
      continue()
    endif()
    foreach(l IN LISTS links)
      if(l MATCHES "^\\$<LINK_ONLY:")
        continue()
      endif()
      if(TARGET ${l} OR l MATCHES "^Qt6::")
        list(APPEND todo ${l})
      endif()
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Precompiled headers: the standard headers, Qt's where the target links Qt Widgets, the test framework
# for a test program. Most of a source's compile time is spent on these headers. They are compiled once
# for each of those four kinds of target, in a small target of their own, and every target of the kind
# reuses that one (compiling them for each of the fifty targets cost more than a quarter of a build).
# A folder that needs more headers of its own sets VZ_OWN_PCH to them before vz_folder and gets a
# precompiled header of its own instead.
function(vz_precompile target)
  if(NOT VZ_PCH)
    return()
  endif()
  cmake_parse_arguments(A "TEST" "" "" ${ARGN})
  set(headers ${PROJECT_SOURCE_DIR}/cmake/pch/std.h)
  set(kind std)
  set(deps "")
  # Clang takes a precompiled header only where the compiler's options match: Qt's defines must all be
  # there, and Qt asks for position-independent code.
  vz_links_qt(${target} qt)
  if(qt STREQUAL "widgets")
    list(APPEND headers ${PROJECT_SOURCE_DIR}/cmake/pch/qt.h)
    string(APPEND kind _qt)
    list(APPEND deps Qt6::Widgets)
  elseif(qt STREQUAL "core")
    string(APPEND kind _qtcore)
    list(APPEND deps Qt6::Core)
  endif()
  if(A_TEST)
    list(APPEND headers ${PROJECT_SOURCE_DIR}/cmake/pch/test.h)
    string(APPEND kind _test)
    list(APPEND deps GTest::gmock GTest::gtest_main)
  endif()
  if(VZ_OWN_PCH)
    target_precompile_headers(${target} PRIVATE ${headers} ${VZ_OWN_PCH})
    return()
  endif()
  set(donor vz_pch_${kind})
  if(NOT TARGET ${donor})
    # Clang refuses a precompiled header built for another kind of code (position-independent
    # executable or library), so a test program's headers are made by a program too.
    if(A_TEST)
      add_executable(${donor} ${PROJECT_SOURCE_DIR}/cmake/pch/empty.cpp)
    else()
      add_library(${donor} OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch/empty.cpp)
    endif()
    target_include_directories(${donor} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${donor} PRIVATE ${deps})
    target_precompile_headers(${donor} PRIVATE ${headers})
    set_target_properties(${donor} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  endif()
  target_precompile_headers(${target} REUSE_FROM ${donor})
endfunction()

function(vz_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
  vz_precompile(${name})
endfunction()

# One GoogleTest executable; each test suite becomes one CTest case (listed when ctest runs, so a test
# binary that needs a database or a display is never started at build time). TIMEOUT is what one test
# may take; a suite gets that for each of its tests.
function(vz_test name)
  cmake_parse_arguments(A "PER_CASE" "TIMEOUT" "SOURCES;DEPS;LABELS;DEFINITIONS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  if(A_DEFINITIONS)
    target_compile_definitions(${name} PRIVATE ${A_DEFINITIONS})
  endif()
  vz_precompile(${name} TEST)
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"set(VZ_EXE \"$<TARGET_FILE:${name}>\")
set(VZ_NAME \"${name}\")
set(VZ_TIMEOUT ${A_TIMEOUT})
set(VZ_LABELS \"${A_LABELS}\")
set(VZ_PER_CASE ${A_PER_CASE})
include(\"${PROJECT_SOURCE_DIR}/cmake/gtest_suites.cmake\")
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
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
  cmake_parse_arguments(A "TEST_PER_CASE" "TIMEOUT" "DEPS;PRIVATE_DEPS;TEST_DEPS;TEST_DEFINITIONS;TEST_LABELS;EXTRA_SOURCES" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "_(test|bench|fuzz)\\.cpp$")
  vz_library(${name} SOURCES ${srcs} ${A_EXTRA_SOURCES} DEPS ${A_DEPS} PRIVATE_DEPS ${A_PRIVATE_DEPS})

  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(tests)
    set(per_case "")
    if(A_TEST_PER_CASE)
      set(per_case PER_CASE)
    endif()
    vz_test(${name}_test SOURCES ${tests} DEPS ${name} ${A_TEST_DEPS} ${per_case}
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
