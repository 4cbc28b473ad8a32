# Installs the build tree into a fresh folder under DESTDIR and checks that the program, its menu
# entry and its icons land where desktops look for them.
# cmake -DBUILD_DIR=<build> -DWORK_DIR=<scratch> -DBINDIR=bin -DDATADIR=share -P InstallCheck.cmake
cmake_minimum_required(VERSION 3.25)

foreach(var BUILD_DIR WORK_DIR BINDIR DATADIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
set(prefix /opt/trqk-test)
set(ENV{DESTDIR} "${WORK_DIR}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc}):\n${out}\n${err}")
endif()

set(root "${WORK_DIR}${prefix}")
set(expected
  "${BINDIR}/trqk"
  "${DATADIR}/applications/trqk.desktop"
  "${DATADIR}/icons/hicolor/64x64/apps/trqk.png"
  "${DATADIR}/icons/hicolor/128x128/apps/trqk.png")
set(missing "")
foreach(rel IN LISTS expected)
  if(NOT EXISTS "${root}/${rel}" OR IS_DIRECTORY "${root}/${rel}")
    list(APPEND missing "${rel}")
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "not installed under ${root}: ${missing}\n${out}")
endif()

# The program must be runnable, the entry must start it by the name installed and use its icon.
file(GET_RUNTIME_DEPENDENCIES EXECUTABLES "${root}/${BINDIR}/trqk" UNRESOLVED_DEPENDENCIES_VAR unresolved)
if(unresolved)
  message(FATAL_ERROR "the installed program misses libraries: ${unresolved}")
endif()
execute_process(COMMAND test -x "${root}/${BINDIR}/trqk" RESULT_VARIABLE not_executable)
if(not_executable)
  message(FATAL_ERROR "the installed program is not executable")
endif()
file(STRINGS "${root}/${DATADIR}/applications/trqk.desktop" entry)
foreach(line "Exec=trqk" "Icon=trqk" "Type=Application")
  if(NOT line IN_LIST entry)
    message(FATAL_ERROR "the menu entry lacks \"${line}\"")
  endif()
endforeach()
# Each icon is a PNG of the size its folder names.
foreach(size 64 128)
  file(READ "${root}/${DATADIR}/icons/hicolor/${size}x${size}/apps/trqk.png" head LIMIT 24 HEX)
  string(SUBSTRING "${head}" 0 16 magic)
  string(SUBSTRING "${head}" 32 8 width_hex)
  string(SUBSTRING "${head}" 40 8 height_hex)
  math(EXPR width "0x${width_hex}")
  math(EXPR height "0x${height_hex}")
  string(TOLOWER "${magic}" magic)
  if(NOT magic STREQUAL "89504e470d0a1a0a")
    message(FATAL_ERROR "the ${size}x${size} icon is not a PNG")
  endif()
  if(NOT width EQUAL size OR NOT height EQUAL size)
    message(FATAL_ERROR "the ${size}x${size} icon is ${width}x${height}")
  endif()
endforeach()

file(REMOVE_RECURSE "${WORK_DIR}")
message(STATUS "installed and complete under ${root}")
