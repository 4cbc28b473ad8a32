# Read by ctest (through each test program's TEST_INCLUDE_FILES): one test per suite of the program,
# named "<program>:<suite>" (suite names repeat across programs), which runs the suite's cases in one
# process through tests/support/run-suite. The list of suites is taken from the program once after
# each build and kept beside it.
#
# Set by the includer: TRQK_PROGRAM (the test program), TRQK_NAME (its target name), TRQK_SUITES_FILE
# (where the list is kept), TRQK_RUNNER, TRQK_LABEL, TRQK_TIMEOUT (seconds for one case), TRQK_LOCK.

if(NOT EXISTS "${TRQK_PROGRAM}")
  # Not built: a test that fails and says so, as a missing program must not pass unnoticed.
  add_test("${TRQK_NAME}:NOT_BUILT" "${TRQK_PROGRAM}")
  return()
endif()

if("${TRQK_PROGRAM}" IS_NEWER_THAN "${TRQK_SUITES_FILE}")
  execute_process(COMMAND "${TRQK_PROGRAM}" --gtest_list_tests
                  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 120)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${TRQK_PROGRAM} --gtest_list_tests failed (${status}):\n${listing}${errors}")
  endif()
  # Suite lines ("Suite." or "Prefix/Suite/0.  # TypeParam = ...") start in the first column, their
  # cases ("  Case" or "  Case/Param  # GetParam() = ...") below them are indented.
  string(REPLACE ";" "," listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suites)
  set(suite)
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
      set(suite "${CMAKE_MATCH_1}")
      if(suite MATCHES "^DISABLED_")
        set(suite)
      else()
        list(APPEND suites "${suite}")
        set(count_${suite} 0)
      endif()
    elseif(suite AND line MATCHES "^  ([^ ]+)")
      if(NOT CMAKE_MATCH_1 MATCHES "^DISABLED_")
        math(EXPR count_${suite} "${count_${suite}} + 1")
      endif()
    endif()
  endforeach()
  set(environment "QT_QPA_PLATFORM=offscreen" "TRQK_CASE_TIMEOUT=${TRQK_TIMEOUT}")
  set(content "")
  foreach(suite IN LISTS suites)
    set(count ${count_${suite}})
    if(count EQUAL 0)
      continue()
    endif()
    # Each case keeps its own time limit inside (TRQK_CASE_TIMEOUT); this one only catches a runner
    # that hangs outside of any case.
    math(EXPR timeout "${TRQK_TIMEOUT} * ${count} + 60")
    # Without timings from an earlier run ctest starts the costliest first: long suites of
    # end-to-end tests would otherwise end a parallel run alone.
    set(cost ${count})
    if(NOT TRQK_LABEL STREQUAL "unit")
      math(EXPR cost "${count} * 20")
    endif()
    set(name "${TRQK_NAME}:${suite}")
    string(APPEND content
      "add_test([==[${name}]==] bash [==[${TRQK_RUNNER}]==] [==[${TRQK_PROGRAM}]==] [==[${suite}]==] ${count})\n"
      "set_tests_properties([==[${name}]==] PROPERTIES LABELS ${TRQK_LABEL} TIMEOUT ${timeout} COST ${cost}"
      " ENVIRONMENT [==[${environment}]==]")
    if(TRQK_LOCK)
      string(APPEND content " RESOURCE_LOCK ${TRQK_LOCK}")
    endif()
    string(APPEND content ")\n")
  endforeach()
  file(WRITE "${TRQK_SUITES_FILE}" "${content}")
endif()
include("${TRQK_SUITES_FILE}")
