# Run by ctest before it runs anything (a directory's TEST_INCLUDE_FILES): lists the tests of one
# GoogleTest program and adds one CTest case per test suite, which runs that suite's tests in one
# process. A suite's fixture then makes its company database and starts its host once for all its
# tests, instead of once per test.
#
# Variables set by the including file: VZ_EXE, VZ_NAME, VZ_TIMEOUT (seconds a test may take), VZ_LABELS,
# VZ_PER_CASE (true: one CTest case per test, for a program whose tests still rely on a fresh fixture
# each).

if(NOT EXISTS "${VZ_EXE}")
  add_test("${VZ_NAME}_NOT_BUILT" "${VZ_NAME}_NOT_BUILT")
  return()
endif()

execute_process(COMMAND "${VZ_EXE}" --gtest_list_tests
  OUTPUT_VARIABLE listing RESULT_VARIABLE status TIMEOUT 60)
if(NOT status EQUAL 0)
  add_test("${VZ_NAME}_LIST_FAILED" "${VZ_EXE}" --gtest_list_tests)
  return()
endif()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suite "")
set(suites "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE " *#.*$" "" line "${line}")
  if(line MATCHES "^([^ ].*)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    if(NOT suite MATCHES "^DISABLED_")
      list(APPEND suites "${suite}")
      set(count_${suite} 0)
    endif()
  elseif(line MATCHES "^  ([^ ]+)" AND NOT suite STREQUAL "")
    math(EXPR count_${suite} "${count_${suite}} + 1")
    list(APPEND cases_${suite} "${CMAKE_MATCH_1}")
  endif()
endforeach()

if(VZ_PER_CASE)
  foreach(suite IN LISTS suites)
    foreach(case IN LISTS cases_${suite})
      add_test("${suite}.${case}" "${VZ_EXE}" "--gtest_filter=${suite}.${case}")
      set_tests_properties("${suite}.${case}" PROPERTIES TIMEOUT ${VZ_TIMEOUT} LABELS "${VZ_LABELS}")
      if(suite MATCHES "AloneTest$")
        set_tests_properties("${suite}.${case}" PROPERTIES RUN_SERIAL TRUE)
      endif()
    endforeach()
  endforeach()
  return()
endif()

foreach(suite IN LISTS suites)
  # Time for every test of the suite, within bounds: a hang still ends the run in good time.
  math(EXPR timeout "${VZ_TIMEOUT} * ${count_${suite}}")
  if(timeout GREATER 1200)
    set(timeout 1200)
  endif()
  add_test("${suite}" "${VZ_EXE}" "--gtest_filter=${suite}.*")
  # Long suites first, so that the last of them does not start near the end of a run: a fresh build has
  # no times of its own yet, so a suite's cost is its number of tests, ten times that for the suites on a
  # real X server (each starts its display and drives whole windows: the longest took 3.5 min).
  set(cost ${count_${suite}})
  if(VZ_NAME MATCHES "x11")
    math(EXPR cost "${cost} * 10")
  endif()
  set_tests_properties("${suite}" PROPERTIES TIMEOUT ${timeout} LABELS "${VZ_LABELS}" COST ${cost})
  # A suite that changes what the shared server does for every session (a global setting) runs with no
  # other suite beside it.
  if(suite MATCHES "AloneTest$")
    set_tests_properties("${suite}" PROPERTIES RUN_SERIAL TRUE)
  endif()
endforeach()
