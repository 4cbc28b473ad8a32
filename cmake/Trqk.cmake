# Shared build helpers.

include(${CMAKE_CURRENT_LIST_DIR}/LibraryCycles.cmake)

function(trqk_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-missing-field-initializers)
  # gcc 12 at -O3 warns of overlapping copies inside its own std::string code where there are none.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
endfunction()

# trqk_add_library(name SOURCES ... [LIBS ...] [PRIVATE_LIBS ...]) - a static subsystem library
# whose headers are included as "<subsystem>/<File>.h" from the source root. LIBS are handed on to
# its users; PRIVATE_LIBS are linked but their headers stay out of the users' reach (the platform
# layer takes Qt and the system libraries this way, so no other subsystem can include them).
function(trqk_add_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC ${A_LIBS})
  target_link_libraries(${name} PRIVATE ${A_PRIVATE_LIBS})
  trqk_warnings(${name})
  set_property(GLOBAL APPEND PROPERTY TRQK_LIBRARIES ${name})
  set_property(GLOBAL PROPERTY TRQK_LIBS_${name} ${A_LIBS} ${A_PRIVATE_LIBS})
  trqk_library_pch(${name} ${A_LIBS} ${A_PRIVATE_LIBS})
  trqk_unity(${name} ${TRQK_UNITY_BATCH} ${A_SOURCES})
endfunction()

# With TRQK_UNITY the sources of a target are compiled together, batch sources in one (0: all),
# except those that cmake/UnitySeparate.cmake lists, which are compiled on their own or in the groups
# it gives them.
include(${CMAKE_CURRENT_LIST_DIR}/UnitySeparate.cmake)
function(trqk_unity name batch)
  if(NOT TRQK_UNITY)
    return()
  endif()
  set(batched)
  set(grouped)
  foreach(source IN LISTS ARGN)
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(RELATIVE_PATH path ${PROJECT_SOURCE_DIR} ${path})
    if(NOT path IN_LIST TRQK_UNITY_SEPARATE)
      list(APPEND batched ${source})
      continue()
    endif()
    set(group "")
    set(index 0)
    foreach(entry IN LISTS TRQK_UNITY_SEPARATE_GROUPS)
      string(REPLACE "|" ";" members "${entry}")
      if(path IN_LIST members)
        set(group separate_${index})
      endif()
      math(EXPR index "${index} + 1")
    endforeach()
    if(group)
      set_source_files_properties(${source} PROPERTIES UNITY_GROUP ${name}_${group})
      list(APPEND grouped ${source})
    else()
      set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
  if(NOT grouped)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
    return()
  endif()
  # The separate sources' groups beside the batches: the batches made here as cmake would.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  set(count 0)
  foreach(source IN LISTS batched)
    if(batch GREATER 0)
      math(EXPR bucket "${count} / ${batch}")
    else()
      set(bucket 0)
    endif()
    set_source_files_properties(${source} PROPERTIES UNITY_GROUP ${name}_batch_${bucket})
    math(EXPR count "${count} + 1")
  endforeach()
endfunction()

# With TRQK_PCH and clang each library parses the standard headers, and the Qt headers it may
# include, once instead of once in each of its sources (half of a fresh unoptimised build's time).
# A precompiled header only fits sources compiled with the same flags: the libraries that see no
# Qt share one (their flags are the same), each of the others has its own. Not with gcc: its
# precompiled headers are so large to load that the optimised libraries gain nothing.
set(TRQK_LIBRARY_PCH_HEADERS <algorithm> <array> <atomic> <chrono> <cstdint> <cstring> <deque> <functional>
                             <map> <memory> <mutex> <optional> <span> <string> <string_view> <vector>)
function(trqk_library_pch name)
  if(NOT TRQK_PCH OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    return()
  endif()
  set(headers ${TRQK_LIBRARY_PCH_HEADERS})
  if("Qt6::Widgets" IN_LIST ARGN)
    list(APPEND headers <QApplication> <QImage> <QKeyEvent> <QMainWindow> <QMouseEvent> <QPainter>
                        <QPointer> <QString> <QTimer> <QWidget>)
  elseif("Qt6::Gui" IN_LIST ARGN)
    list(APPEND headers <QFontMetrics> <QImage> <QPainter> <QString>)
  endif()
  if(ARGN MATCHES "Qt6::")
    target_precompile_headers(${name} PRIVATE ${headers})
    return()
  endif()
  if(NOT TARGET trqk_library_pch)
    add_library(trqk_library_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/PchHost.cpp)
    target_include_directories(trqk_library_pch PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    trqk_warnings(trqk_library_pch)
    target_precompile_headers(trqk_library_pch PRIVATE ${headers})
  endif()
  target_precompile_headers(${name} REUSE_FROM trqk_library_pch)
endfunction()

# trqk_test_options(target libs...): the compile options of a test group (or of a batch of groups).
function(trqk_test_options name)
  trqk_warnings(${name})
  target_compile_options(${name} PRIVATE ${TRQK_TEST_COMPILE_OPTIONS})
  if(TRQK_UNITY)
    # gcc takes a test's fixture in an anonymous namespace for one of another file once the test
    # files are included into one source, and warns that the test classes derived from it do not
    # have the same linkage: in a single source that is just what the anonymous namespace means.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
  if(TARGET trqk_test_pch)
    # Position-independent like the tests that link Qt (Qt asks its users for -fPIC), so that one
    # precompiled header fits them all; the tests of widgets take the one that also holds Qt's.
    target_compile_options(${name} PRIVATE -fPIC)
    if("Qt6::Widgets" IN_LIST ARGN)
      target_precompile_headers(${name} REUSE_FROM trqk_test_pch_qt)
    else()
      target_precompile_headers(${name} REUSE_FROM trqk_test_pch)
    endif()
  endif()
endfunction()

# trqk_add_test(name LABEL unit|e2e|slow SOURCES ... [LIBS ...] [TIMEOUT s] [SLOT resource] [OWN_PROGRAM])
# A group of test files: every test suite in it becomes a CTest test "name:suite" with the given
# label, which runs the suite's cases in one process, each within TIMEOUT seconds. Tests that name the
# same SLOT resource take one of its slots while they run, so that no more of them run at once than
# it has (TRQK_TEST_SLOTS, tests/CMakeLists.txt). `name` is a target of its own (an object library),
# to which compile definitions and dependencies can be added.
#
# The groups of one folder link into one test program, tests_<folder> (tests_platform_devices), as
# linking is much of a fresh build's time: a suite's name is then one of its folder's, not only of its
# group's. OWN_PROGRAM links the group alone into a program of its name, for tests that change the
# process for every test in it (standing in for a system function, say).
function(trqk_add_test name)
  cmake_parse_arguments(A "OWN_PROGRAM" "LABEL;TIMEOUT;SLOT" "SOURCES;LIBS" ${ARGN})
  # A word it does not know (an option of an older form, say) would otherwise drop what it asked.
  if(A_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "trqk_add_test(${name}): unknown arguments: ${A_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT A_LABEL)
    set(A_LABEL unit)
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 120)
  endif()
  if(A_SLOT)
    set_property(GLOBAL APPEND PROPERTY TRQK_TEST_SLOT_RESOURCES ${A_SLOT})
  endif()
  if(A_OWN_PROGRAM)
    add_executable(${name} ${A_SOURCES})
    target_link_libraries(${name} PRIVATE trqk_testsupport ${A_LIBS})
    set(program ${name})
  else()
    add_library(${name} OBJECT ${A_SOURCES})
    target_link_libraries(${name} PUBLIC trqk_testsupport ${A_LIBS})
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
    string(REPLACE "/" "_" program "tests_${folder}")
    get_property(groups DIRECTORY PROPERTY TRQK_TEST_GROUPS)
    if(NOT groups)
      # The program is made once the folder has declared all its groups (a deferred call's arguments
      # are read when it runs, hence the name written into the call).
      cmake_language(EVAL CODE "cmake_language(DEFER CALL trqk_test_program [==[${program}]==])")
    endif()
    set_property(DIRECTORY APPEND PROPERTY TRQK_TEST_GROUPS ${name})
  endif()
  trqk_test_options(${name} ${A_LIBS})
  trqk_unity(${name} 0 ${A_SOURCES})
  if(TRQK_UNITY AND NOT A_OWN_PROGRAM)
    # What trqk_test_program needs to compile the group's batched sources with the folder's others.
    set(batched)
    foreach(source IN LISTS A_SOURCES)
      get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
      file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${path})
      if(NOT relative IN_LIST TRQK_UNITY_SEPARATE)
        list(APPEND batched ${path})
      endif()
    endforeach()
    get_target_property(options ${name} COMPILE_OPTIONS)
    set_target_properties(${name} PROPERTIES TRQK_TEST_LIBS "${A_LIBS}" TRQK_TEST_BATCHED "${batched}"
                                             TRQK_TEST_OPTIONS "${options}")
  endif()
  # What ctest needs to tell the group's suites from the program's others: the group's files.
  set(files)
  foreach(source IN LISTS A_SOURCES)
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(RELATIVE_PATH path ${PROJECT_SOURCE_DIR} ${path})
    list(APPEND files "${path}")
  endforeach()
  set(lines
"list(APPEND TRQK_GROUPS ${name})
set(TRQK_FILES_${name} [==[${files}]==])
set(TRQK_LABEL_${name} ${A_LABEL})
set(TRQK_TIMEOUT_${name} ${A_TIMEOUT})
set(TRQK_SLOT_${name} [==[${A_SLOT}]==])
")
  if(A_OWN_PROGRAM)
    trqk_test_list(${program} "${lines}")
  else()
    set_property(DIRECTORY APPEND_STRING PROPERTY TRQK_TEST_GROUP_LINES "${lines}")
  endif()
endfunction()

# trqk_test_program(program): links the test groups of this folder into one program.
function(trqk_test_program program)
  get_property(groups DIRECTORY PROPERTY TRQK_TEST_GROUPS)
  get_property(lines DIRECTORY PROPERTY TRQK_TEST_GROUP_LINES)
  add_executable(${program})
  # The objects of each group and what they link.
  target_link_libraries(${program} PRIVATE ${groups})
  trqk_test_batches(${program} ${groups})
  trqk_test_list(${program} "${lines}")
endfunction()

# trqk_test_batches(program groups...): with TRQK_UNITY the groups of a folder are compiled together,
# TRQK_TEST_UNITY_BATCH sources in one, as reading the headers is much of each group's time (the
# test framework, Qt, the subsystem's): in batches of groups compiled with the same flags, that is
# that see the same outside libraries (Qt's modules; the project's libraries all give the same
# include folder). A group that the folder gave compile definitions or options of its own, and a
# source that cmake/UnitySeparate.cmake keeps apart, stay in the group's own compilation. The groups
# stay targets of their own, which link what they linked; only their sources move to the batches.
function(trqk_test_batches program)
  if(NOT TRQK_UNITY OR TRQK_TEST_UNITY_BATCH LESS_EQUAL 0)
    return()
  endif()
  set(kinds)
  foreach(group IN LISTS ARGN)
    get_target_property(libs ${group} TRQK_TEST_LIBS)
    get_target_property(batched ${group} TRQK_TEST_BATCHED)
    get_target_property(expected ${group} TRQK_TEST_OPTIONS)
    get_target_property(options ${group} COMPILE_OPTIONS)
    get_target_property(definitions ${group} COMPILE_DEFINITIONS)
    get_target_property(includes ${group} INCLUDE_DIRECTORIES)
    if(NOT batched OR NOT "${options}" STREQUAL "${expected}" OR definitions OR includes)
      continue()
    endif()
    # The libraries whose usage requirements reach the compiler beyond the project's include
    # folders (Qt's modules, say): what decides the group's flags.
    set(outside)
    set(pending trqk_testsupport ${libs})
    set(seen)
    list(LENGTH pending left)
    while(left GREATER 0)
      list(POP_FRONT pending lib)
      list(LENGTH pending left)
      if(lib IN_LIST seen OR NOT TARGET ${lib})
        continue()
      endif()
      list(APPEND seen ${lib})
      set(usage)
      foreach(property INTERFACE_COMPILE_DEFINITIONS INTERFACE_COMPILE_OPTIONS INTERFACE_INCLUDE_DIRECTORIES
                       INTERFACE_SYSTEM_INCLUDE_DIRECTORIES INTERFACE_COMPILE_FEATURES)
        get_target_property(value ${lib} ${property})
        if(value)
          list(APPEND usage ${value})
        endif()
      endforeach()
      list(REMOVE_ITEM usage ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
      if(usage)
        list(APPEND outside ${lib})
      endif()
      get_target_property(used ${lib} INTERFACE_LINK_LIBRARIES)
      if(used)
        foreach(next IN LISTS used)
          if(NOT next MATCHES "^\\$<")
            list(APPEND pending ${next})
          endif()
        endforeach()
        list(LENGTH pending left)
      endif()
    endwhile()
    list(SORT outside)
    string(MAKE_C_IDENTIFIER "kind_${outside}" kind)
    if(NOT kind IN_LIST kinds)
      list(APPEND kinds ${kind})
      set(${kind}_sources)
      set(${kind}_libs)
    endif()
    list(APPEND ${kind}_sources ${batched})
    list(APPEND ${kind}_libs ${libs})
    # The group compiles only what stays apart; its batched sources are compiled in the batch.
    set_source_files_properties(${batched} PROPERTIES HEADER_FILE_ONLY ON)
  endforeach()
  set(index 0)
  foreach(kind IN LISTS kinds)
    list(REMOVE_DUPLICATES ${kind}_libs)
    list(LENGTH ${kind}_sources count)
    # As many batches as the size allows, of sizes as even as can be.
    math(EXPR batches "(${count} + ${TRQK_TEST_UNITY_BATCH} - 1) / ${TRQK_TEST_UNITY_BATCH}")
    math(EXPR length "(${count} + ${batches} - 1) / ${batches}")
    set(start 0)
    while(start LESS count)
      list(SUBLIST ${kind}_sources ${start} ${length} sources)
      list(LENGTH sources taken)
      math(EXPR start "${start} + ${taken}")
      # Written as cmake writes its batches (the standalone check reads such files by their name).
      set(content "")
      foreach(source IN LISTS sources)
        string(APPEND content "/* ${source} */\n#include \"${source}\"\n\n")
      endforeach()
      set(batch ${program}_batch_${index})
      set(file ${CMAKE_CURRENT_BINARY_DIR}/unity_${batch}.cxx)
      file(CONFIGURE OUTPUT ${file} CONTENT "${content}" @ONLY)
      add_library(${batch} OBJECT ${file})
      target_link_libraries(${batch} PRIVATE trqk_testsupport ${${kind}_libs})
      trqk_test_options(${batch} ${${kind}_libs})
      target_link_libraries(${program} PRIVATE ${batch})
      math(EXPR index "${index} + 1")
    endwhile()
  endforeach()
endfunction()

# trqk_test_list(program lines): tells ctest, when it starts, to list the program's suites and which
# group each belongs to (see TrqkSuites.cmake).
function(trqk_test_list program lines)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${program}_include.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"set(TRQK_PROGRAM [==[$<TARGET_FILE:${program}>]==])
set(TRQK_SUITES_FILE [==[${CMAKE_CURRENT_BINARY_DIR}/${program}_suites.cmake]==])
set(TRQK_RUNNER [==[${PROJECT_SOURCE_DIR}/tests/support/run-suite]==])
set(TRQK_GROUPS)
${lines}include([==[${PROJECT_SOURCE_DIR}/cmake/TrqkSuites.cmake]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# trqk_add_fuzzer(name SOURCES ... CORPUS dir [LIBS ...])
# A fuzz target (its source defines it with TRQK_FUZZ_TARGET(name without "fuzz_"),
# tests/support/FuzzTarget.h). With
# TRQK_FUZZ and clang it is built as a libFuzzer binary, which a test labelled fuzz runs for
# TRQK_FUZZ_SECONDS on its corpus (every corpus input first, as libFuzzer does). Otherwise the
# target goes into the one program that replays every target's corpus (fuzz_replay, compiled and
# linked once for all targets), as an ordinary test.
function(trqk_add_fuzzer name)
  cmake_parse_arguments(A "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  if(TRQK_FUZZ AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_executable(${name} ${A_SOURCES})
    target_compile_definitions(${name} PRIVATE TRQK_FUZZ_BINARY)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${name} PRIVATE ${A_LIBS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    trqk_warnings(${name})
    # A short fuzzing run as a test labelled fuzz. New inputs go to a folder in the build tree; the
    # corpus in the source tree is only read. A crash, a leak, a sanitizer report or an input that
    # takes over 10 s fails it and leaves the input beside that folder.
    if(TRQK_TESTS)
      set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus)
      file(MAKE_DIRECTORY ${work})
      add_test(NAME ${name}_run
               COMMAND ${name} -max_total_time=${TRQK_FUZZ_SECONDS} -timeout=10 -print_final_stats=1
                       -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/${name}- ${work} ${A_CORPUS})
      set_tests_properties(${name}_run PROPERTIES LABELS fuzz TIMEOUT 600)
    endif()
  elseif(TRQK_TESTS)
    # The replaying program is made once (tests/CMakeLists.txt); each target adds its source and
    # its libraries to it.
    foreach(source IN LISTS A_SOURCES)
      get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
      target_sources(fuzz_replay PRIVATE ${path})
    endforeach()
    target_link_libraries(fuzz_replay PRIVATE ${A_LIBS})
    # The source names the target without the prefix ("fuzz_dib_decode" is "dib_decode").
    string(REGEX REPLACE "^fuzz_" "" registered ${name})
    add_test(NAME ${name}_replay COMMAND fuzz_replay ${registered} ${A_CORPUS})
    set_tests_properties(${name}_replay PROPERTIES LABELS unit TIMEOUT 300)
  endif()
endfunction()

# trqk_fuzz_coverage_library(target): in a build with the fuzzers, the whole of a (small) library
# carries the coverage its fuzzers steer by, which keeps its sources in their unity batches. Its
# sources then take the shared precompiled header made with the same coverage.
function(trqk_fuzz_coverage_library target)
  if(NOT (TRQK_FUZZ AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang"))
    return()
  endif()
  target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  target_link_options(${target} INTERFACE -fsanitize=fuzzer-no-link)
  get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
  if(NOT reused STREQUAL "trqk_library_pch")
    return()
  endif()
  if(NOT TARGET trqk_library_pch_coverage)
    add_library(trqk_library_pch_coverage OBJECT ${PROJECT_SOURCE_DIR}/cmake/PchHost.cpp)
    target_include_directories(trqk_library_pch_coverage PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    trqk_warnings(trqk_library_pch_coverage)
    target_compile_options(trqk_library_pch_coverage PRIVATE -fsanitize=fuzzer-no-link)
    target_precompile_headers(trqk_library_pch_coverage PRIVATE ${TRQK_LIBRARY_PCH_HEADERS})
  endif()
  set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM trqk_library_pch_coverage)
endfunction()

# trqk_fuzz_coverage(target sources...): in a build with the fuzzers, these sources of the target
# (its parsers of outside input) carry the coverage the fuzzers steer by; the rest of the program
# goes without its cost. (A source with options of its own is compiled outside the unity batches.)
function(trqk_fuzz_coverage target)
  if(NOT (TRQK_FUZZ AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang"))
    return()
  endif()
  # A precompiled header made without the coverage does not fit such a source.
  set_source_files_properties(${ARGN} TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS
                              -fsanitize=fuzzer-no-link SKIP_PRECOMPILE_HEADERS ON)
  target_link_options(${target} INTERFACE -fsanitize=fuzzer-no-link)
endfunction()
