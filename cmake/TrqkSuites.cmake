# Read by ctest (through each test program's TEST_INCLUDE_FILES): one test per suite of each test
# group in the program, named "<group>:<suite>" after the trqk_add_test group whose files define the
# suite's cases (suite names repeat across programs, and a few across the groups of one program),
# which runs those cases in one process through tests/support/run-suite. The list of suites is taken
# from the program once after each build and kept beside it.
#
# Set by the includer: TRQK_PROGRAM (the test program), TRQK_SUITES_FILE (where the list is kept),
# TRQK_RUNNER, TRQK_GROUPS (the groups linked into the program) and for each group G: TRQK_FILES_G
# (its source files, relative to the source root), TRQK_LABEL_G, TRQK_TIMEOUT_G (seconds for one
# case), TRQK_LOCK_G.

if(NOT EXISTS "${TRQK_PROGRAM}")
  # Not built: a test that fails and says so, as a missing program must not pass unnoticed.
  get_filename_component(program_name "${TRQK_PROGRAM}" NAME)
  add_test("${program_name}:NOT_BUILT" "${TRQK_PROGRAM}")
  return()
endif()

# In a function: what one program's listing leaves in variables must not reach the next one's, which
# ctest reads in the same scope.
function(trqk_list_suites)
  # Listed again after each build of the program, and after a change of its groups (the includer).
  if(NOT "${TRQK_PROGRAM}" IS_NEWER_THAN "${TRQK_SUITES_FILE}"
     AND NOT "${CMAKE_PARENT_LIST_FILE}" IS_NEWER_THAN "${TRQK_SUITES_FILE}"
     AND NOT "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${TRQK_SUITES_FILE}")
    return()
  endif()
  set(json "${TRQK_SUITES_FILE}.json")
  file(REMOVE "${json}")
  execute_process(COMMAND "${TRQK_PROGRAM}" --gtest_list_tests "--gtest_output=json:${json}"
                  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 120)
  if(NOT status EQUAL 0 OR NOT EXISTS "${json}")
    message(FATAL_ERROR "${TRQK_PROGRAM} --gtest_list_tests failed (${status}):\n${listing}${errors}")
  endif()
  list(LENGTH TRQK_GROUPS group_count)

  # The JSON listing has one key a line: a suite's "name" six spaces in, its cases' "name" and "file"
  # ten. (Brackets out of the way first: an open one would join the list's following elements.)
  file(READ "${json}" text)
  file(REMOVE "${json}")
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "[" "(" text "${text}")
  string(REPLACE "]" ")" text "${text}")
  string(REPLACE "\\/" "/" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(suites)
  set(suite)
  set(case)
  foreach(line IN LISTS lines)
    if(line MATCHES "^      \"name\": \"(.*)\",$")
      set(suite "${CMAKE_MATCH_1}")
      if(suite MATCHES "^DISABLED_")
        set(suite)
      else()
        list(APPEND suites "${suite}")
      endif()
    elseif(suite AND line MATCHES "^          \"name\": \"(.*)\",$")
      set(case "${CMAKE_MATCH_1}")
    elseif(suite AND case AND line MATCHES "^          \"file\": \"(.*)\",$")
      set(file "${CMAKE_MATCH_1}")
      # The compiler names a file as it was given: from the root, or relative to the build folder.
      if(NOT DEFINED group_of_${file})
        set(found)
        string(LENGTH "${file}" length)
        foreach(group IN LISTS TRQK_GROUPS)
          foreach(known IN LISTS TRQK_FILES_${group})
            string(LENGTH "/${known}" tail)
            set(ending)
            if(length GREATER tail)
              math(EXPR start "${length} - ${tail}")
              string(SUBSTRING "${file}" ${start} -1 ending)
            endif()
            if(file STREQUAL known OR ending STREQUAL "/${known}")
              list(APPEND found ${group})
            endif()
          endforeach()
        endforeach()
        list(REMOVE_DUPLICATES found)
        if(NOT found AND group_count EQUAL 1)
          set(found ${TRQK_GROUPS})
        endif()
        list(LENGTH found found_count)
        if(NOT found_count EQUAL 1)
          message(FATAL_ERROR "${TRQK_PROGRAM}: the case ${suite}.${case} in ${file} belongs to "
                              "${found_count} test groups (${found}), not one")
        endif()
        set(group_of_${file} ${found})
      endif()
      if(NOT case MATCHES "^DISABLED_")
        set(group ${group_of_${file}})
        list(APPEND groups_${suite} ${group})
        list(APPEND cases_${group}_${suite} "${suite}.${case}")
      endif()
      set(case)
    endif()
  endforeach()
  list(REMOVE_DUPLICATES suites)

  set(content "")
  foreach(suite IN LISTS suites)
    set(groups ${groups_${suite}})
    list(REMOVE_DUPLICATES groups)
    list(LENGTH groups shared)
    foreach(group IN LISTS groups)
      set(cases ${cases_${group}_${suite}})
      list(LENGTH cases count)
      # A suite whose cases lie in several groups (a fixture they share) runs as one test in each,
      # of that group's cases by name.
      set(filter)
      if(shared GREATER 1)
        list(JOIN cases ":" filter)
      endif()
      set(label ${TRQK_LABEL_${group}})
      set(case_timeout ${TRQK_TIMEOUT_${group}})
      set(environment "QT_QPA_PLATFORM=offscreen" "TRQK_CASE_TIMEOUT=${case_timeout}")
      # Each case keeps its own time limit inside (TRQK_CASE_TIMEOUT); this one only catches a runner
      # that hangs outside of any case.
      math(EXPR timeout "${case_timeout} * ${count} + 60")
      # Without timings from an earlier run ctest starts the costliest first: long suites of
      # end-to-end tests would otherwise end a parallel run alone.
      set(cost ${count})
      if(NOT label STREQUAL "unit")
        math(EXPR cost "${count} * 20")
      endif()
      set(name "${group}:${suite}")
      string(APPEND content
        "add_test([==[${name}]==] bash [==[${TRQK_RUNNER}]==] [==[${TRQK_PROGRAM}]==] [==[${suite}]==] ${count}"
        " [==[${filter}]==])\n"
        "set_tests_properties([==[${name}]==] PROPERTIES LABELS ${label} TIMEOUT ${timeout} COST ${cost}"
        " ENVIRONMENT [==[${environment}]==]")
      if(TRQK_LOCK_${group})
        string(APPEND content " RESOURCE_LOCK ${TRQK_LOCK_${group}}")
      endif()
      string(APPEND content ")\n")
    endforeach()
  endforeach()
  file(WRITE "${TRQK_SUITES_FILE}" "${content}")
endfunction()
trqk_list_suites()
include("${TRQK_SUITES_FILE}")
