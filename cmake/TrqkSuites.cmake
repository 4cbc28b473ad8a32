# Read by ctest (through each test program's TEST_INCLUDE_FILES): one test per suite of each test
# group in the program, named "<group>:<suite>" after the trqk_add_test group whose files define the
# suite's cases (suite names repeat across programs, and a few across the groups of one program),
# which runs those cases in one process through tests/support/run-suite. The list of suites is taken
# from the program once after each build and kept beside it.
#
# Set by the includer: TRQK_PROGRAM (the test program), TRQK_SUITES_FILE (where the list is kept),
# TRQK_RUNNER, TRQK_GROUPS (the groups linked into the program) and for each group G: TRQK_FILES_G
# (its source files, relative to the source root), TRQK_LABEL_G, TRQK_TIMEOUT_G (seconds for one
# case), TRQK_SLOT_G.

# ctest reads this without a cmake_minimum_required: the policies it needs are set here.
cmake_policy(PUSH)
cmake_policy(SET CMP0057 NEW)

if(NOT EXISTS "${TRQK_PROGRAM}")
  # Not built: a test that fails and says so, as a missing program must not pass unnoticed.
  get_filename_component(program_name "${TRQK_PROGRAM}" NAME)
  add_test("${program_name}:NOT_BUILT" "${TRQK_PROGRAM}")
  cmake_policy(POP)
  return()
endif()

# The suites that need a process of their own even in a group whose small suites run together.
set(TRQK_OWN_PROCESS_SUITES)
# How many cases at least a test of several suites runs (it takes suites until it has as many).
set(TRQK_BATCH_CASES 50)

# trqk_add_suite_test(group name cases filter): a ctest test that runs "cases" cases of the program
# in one run-suite (the suite "name" or, with a filter, the cases it names).
macro(trqk_add_suite_test group suite count filter)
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
  if(TRQK_SLOT_${group})
    string(APPEND content " RESOURCE_GROUPS ${TRQK_SLOT_${group}}:1")
  endif()
  string(APPEND content ")\n")
endmacro()

# trqk_flush_batch(group): the test of the group's suites taken so far, named after them all
# ("test_ports:PortList+PortMan"), so that -R still finds a suite by its name.
macro(trqk_flush_batch group)
  list(LENGTH batch_suites_${group} batch_size)
  if(batch_size EQUAL 1)
    set(batch_filter "${batch_filter_${group}}")
    if(batch_filter STREQUAL "${batch_suites_${group}}.*")
      set(batch_filter)
    endif()
    trqk_add_suite_test(${group} "${batch_suites_${group}}" ${batch_count_${group}} "${batch_filter}")
  elseif(batch_size GREATER 0)
    list(JOIN batch_suites_${group} "+" batch_name)
    list(JOIN batch_filter_${group} ":" batch_filter)
    trqk_add_suite_test(${group} "${batch_name}" ${batch_count_${group}} "${batch_filter}")
  endif()
  set(batch_suites_${group})
  set(batch_filter_${group})
  set(batch_count_${group} 0)
endmacro()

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

  # The small suites of a group of unit tests run together, a few ctest tests for the group: a
  # test program's start (Qt's, the sanitizers') costs more than many such suites' cases, and
  # run-suite still names each failed case and goes on after one that crashed. Not so the
  # end-to-end suites, those of a group with a lock or a time limit of its own, and the suites
  # listed in TRQK_OWN_PROCESS_SUITES (below), which each keep a process of their own.
  set(content "")
  set(batching)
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
      if(TRQK_LABEL_${group} STREQUAL "unit" AND NOT TRQK_SLOT_${group}
         AND TRQK_TIMEOUT_${group} LESS_EQUAL 120 AND NOT suite MATCHES "E2E"
         AND NOT suite IN_LIST TRQK_OWN_PROCESS_SUITES)
        if(NOT group IN_LIST batching)
          list(APPEND batching ${group})
          set(batch_suites_${group})
          set(batch_filter_${group})
          set(batch_count_${group} 0)
        endif()
        if(NOT filter)
          set(filter "${suite}.*")
        endif()
        list(APPEND batch_suites_${group} ${suite})
        list(APPEND batch_filter_${group} ${filter})
        math(EXPR batch_count_${group} "${batch_count_${group}} + ${count}")
        if(batch_count_${group} GREATER_EQUAL TRQK_BATCH_CASES)
          trqk_flush_batch(${group})
        endif()
        continue()
      endif()
      trqk_add_suite_test(${group} "${suite}" ${count} "${filter}")
    endforeach()
  endforeach()
  foreach(group IN LISTS batching)
    trqk_flush_batch(${group})
  endforeach()
  file(WRITE "${TRQK_SUITES_FILE}" "${content}")
endfunction()
trqk_list_suites()
include("${TRQK_SUITES_FILE}")
cmake_policy(POP)
