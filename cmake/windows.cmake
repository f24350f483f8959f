# The Windows builds: the installer itself, its resources and its Win32 tests.
set(TALLOWIN_PAYLOAD "" CACHE FILEPATH "A real payload ZIP to carry instead of the sample payload")

# Statically linked: the installer imports nothing but DLLs that come with Windows.
set(TALLOWIN_WIN_LINK -static -static-libgcc -static-libstdc++)
# The 32-bit installer and its tests may be given addresses above 2 GiB (up to 4 GiB on 64-bit
# Windows), as 64-bit programs always are: nothing in them keeps a pointer or a handle in a signed
# 32-bit number, and so a large payload's image leaves room for the rest.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  list(APPEND TALLOWIN_WIN_LINK -Wl,--large-address-aware)
endif()
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601)

# minizip and the extractor's portable walk (cmake/zip.cmake).
include(${CMAKE_SOURCE_DIR}/cmake/zip.cmake)
tallowin_zip_library(tallowin_zip)

# The host's own tallowin_unzip (tools/), built with the host's compiler, since this build cannot
# run what it makes: it checks the payload before the installer carries it.
include(ExternalProject)
set(TALLOWIN_HOST_TOOLS ${CMAKE_BINARY_DIR}/host-tools)
set(TALLOWIN_HOST_UNZIP ${TALLOWIN_HOST_TOOLS}/tallowin_unzip)
ExternalProject_Add(host_tools
  SOURCE_DIR ${CMAKE_SOURCE_DIR}/tools
  BINARY_DIR ${TALLOWIN_HOST_TOOLS}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DTALLOWIN_DEPS_DIR=${TALLOWIN_DEPS_DIR}
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${TALLOWIN_HOST_UNZIP})

include(${CMAKE_SOURCE_DIR}/cmake/resources.cmake)

add_library(tallowin_platform_win32 STATIC
  platform/win32/automation.cpp
  platform/win32/com_shell.cpp
  platform/win32/dialogs.cpp
  platform/win32/edit_host.cpp
  platform/win32/encoding.cpp
  platform/win32/files.cpp
  platform/win32/folders.cpp
  platform/win32/form_window.cpp
  platform/win32/gdiplus_api.cpp
  platform/win32/modal_scope.cpp
  platform/win32/processes.cpp
  platform/win32/pump.cpp
  platform/win32/registry.cpp
  platform/win32/render.cpp
  platform/win32/resources.cpp
  platform/win32/runtime.cpp
  platform/win32/shortcut.cpp
  platform/win32/sound.cpp
  platform/win32/syslib.cpp
  platform/win32/system.cpp
  platform/win32/system_paths.cpp
  platform/win32/zip_destination.cpp
  platform/win32/zip_extract.cpp
)
target_include_directories(tallowin_platform_win32 PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(tallowin_platform_win32 PUBLIC tallowin_platform_portable tallowin_zip
  uuid advapi32 user32 gdi32)

# The installer's code is built without exceptions: it reports failures as values, and what the
# standard library would throw ends in the runtime's failure box (platform/win32/no_exceptions.cpp,
# linked into the installer's program only). With it go the standard library's prebuilt text
# templates, which throw (platform/win32/implicit_templates.h), and the locks around
# function-local statics, which the exception runtime brings: the installer runs its code on the
# window's thread, but for the worker that gets the window's first drawing ready
# (platform/win32/render.cpp), on whose path no function-local static is initialised at run time.
# The 32-bit build leaves out the unwind tables as well, which only exceptions read there (32-bit
# Windows unwinds its own exceptions along the frame chain); 64-bit Windows needs them for every
# function. The Windows tests link the same libraries, so they test the code as the installer runs
# it. And it is built for size, every function and datum in a
# section of its own, so that the linker drops whatever nothing uses (the GUIDs of -luuid among them).
set(TALLOWIN_LEAN_C -Os -ffunction-sections -fdata-sections)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  list(APPEND TALLOWIN_LEAN_C -fno-asynchronous-unwind-tables -fno-unwind-tables)
endif()
set(TALLOWIN_LEAN_CXX -fno-exceptions -fno-threadsafe-statics
  -include ${CMAKE_SOURCE_DIR}/platform/win32/implicit_templates.h)
set(TALLOWIN_LEAN ${TALLOWIN_LEAN_C} $<$<COMPILE_LANGUAGE:CXX>:${TALLOWIN_LEAN_CXX}>)
foreach(target tallowin_installer tallowin_platform_portable tallowin_platform_win32 tallowin_zip minizip)
  target_compile_options(${target} PRIVATE ${TALLOWIN_LEAN})
endforeach()

add_executable(TallowinSetup WIN32 platform/win32/main.cpp platform/win32/no_exceptions.cpp ${TALLOWIN_RC})
target_compile_options(TallowinSetup PRIVATE ${TALLOWIN_LEAN})
target_link_libraries(TallowinSetup PRIVATE
  -Wl,--start-group tallowin_installer tallowin_platform_win32 tallowin_platform_portable -Wl,--end-group)
target_link_options(TallowinSetup PRIVATE ${TALLOWIN_WIN_LINK} -Wl,--gc-sections)
add_dependencies(TallowinSetup tallowin_resources)

# ---- Tests ------------------------------------------------------------------------------------------
enable_testing()
set(TALLOWIN_E2E_WORK ${CMAKE_BINARY_DIR}/e2e)
find_program(TALLOWIN_OBJDUMP NAMES ${TALLOWIN_MINGW_TRIPLE}-objdump REQUIRED)

# What the product's file says of itself: format, subsystem, imports, manifest, icon.
add_test(NAME inspect.${CMAKE_SYSTEM_PROCESSOR}
  COMMAND ${TALLOWIN_PYTHON} ${CMAKE_SOURCE_DIR}/tests/inspect_exe.py $<TARGET_FILE:TallowinSetup>
          ${TALLOWIN_OBJDUMP} ${CMAKE_SYSTEM_PROCESSOR})

# The sample payload as built: its entries, flags, NTFS times, and the same bytes when packed again.
if(NOT TALLOWIN_PAYLOAD)
  add_test(NAME payload.${CMAKE_SYSTEM_PROCESSOR}
    COMMAND ${TALLOWIN_PYTHON} ${CMAKE_SOURCE_DIR}/tests/inspect_payload.py ${PAYLOAD_ZIP}
            ${CMAKE_SOURCE_DIR}/resources/payload/make_payload.py $<TARGET_FILE:sample_tallowin>
            $<TARGET_FILE:sample_uninstall> $<TARGET_FILE:sample_plugin> ${CMAKE_SOURCE_DIR}/resources/payload)
endif()

# The Windows tests, and the programs that they and the end-to-end tests start, are built in both
# Windows builds: the 32-bit build compiles and links the tests with its own code as the product
# has it (its callbacks' calling convention, its sizes), although this machine cannot run them.
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# A DLL of a system name planted beside a test program: it must never load. Its function is
# exported under its plain name, as the system's own DLL exports it, in the 32-bit build too.
add_library(planted_dll SHARED tests/win32/planted_dll.c)
set_target_properties(planted_dll PROPERTIES PREFIX "" OUTPUT_NAME dbghelp
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/planted)
target_link_options(planted_dll PRIVATE -static -Wl,--kill-at)

# A program that the process tests start, find and end under names of their choosing.
add_executable(child_program tests/win32/child_program.c)
target_link_options(child_program PRIVATE -static -municode)
set_target_properties(child_program PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/planted)

file(GLOB win32_tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/win32/*_test.cpp)
add_executable(win32_tests ${win32_tests} tests/zip/zip_writer.cpp ${TALLOWIN_RC})
add_dependencies(win32_tests tallowin_resources planted_dll child_program)
target_link_libraries(win32_tests PRIVATE
  -Wl,--start-group tallowin_installer tallowin_platform_win32 tallowin_platform_portable -Wl,--end-group
  minizip_writer gtest gtest_main)
target_link_options(win32_tests PRIVATE ${TALLOWIN_WIN_LINK})
set_target_properties(win32_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/planted)
if(NOT TALLOWIN_PAYLOAD)
  target_compile_definitions(win32_tests PRIVATE TALLOWIN_SAMPLE_PAYLOAD)
endif()

# What the end-to-end tests read of the installer's windows.
add_executable(probe tests/e2e/probe.cpp)
target_link_options(probe PRIVATE -static)
target_link_libraries(probe PRIVATE shell32)

# The installer's runtime and window failing on purpose, for the end-to-end tests of a failure.
add_executable(runtime_failure tests/e2e/runtime_failure.cpp ${TALLOWIN_RC})
add_dependencies(runtime_failure tallowin_resources)
target_link_libraries(runtime_failure PRIVATE
  -Wl,--start-group tallowin_platform_win32 tallowin_platform_portable -Wl,--end-group)
target_link_options(runtime_failure PRIVATE ${TALLOWIN_WIN_LINK})

# This machine runs 64-bit Windows programs only: the x86_64 build is the one that runs.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  # The benchmark's yardstick and stopwatch for the window's appearance (scripts/bench).
  add_executable(bare_window WIN32 tests/bench/bare_window.c)
  target_link_options(bare_window PRIVATE -static)
  add_executable(launch_timer tests/bench/launch_timer.cpp)
  target_link_options(launch_timer PRIVATE -static -municode)
  target_link_libraries(launch_timer PRIVATE winmm)

  set(e2e_env
    "TALLOWIN_INSTALLER=$<TARGET_FILE:TallowinSetup>"
    "TALLOWIN_PROBE=$<TARGET_FILE:probe>"
    "TALLOWIN_RUNTIME_FAILURE=$<TARGET_FILE:runtime_failure>"
    "TALLOWIN_E2E_WORK=${TALLOWIN_E2E_WORK}"
    "TALLOWIN_SHOTS=${CMAKE_BINARY_DIR}/screenshots"
    "TALLOWIN_PAYLOAD_ZIP=${PAYLOAD_ZIP}"
    "PYTHONDONTWRITEBYTECODE=1")
  if(NOT TALLOWIN_PAYLOAD)
    list(APPEND e2e_env "TALLOWIN_SAMPLE_PAYLOAD=1")
  endif()
  add_test(NAME win32.tests
    COMMAND ${TALLOWIN_PYTHON} ${CMAKE_SOURCE_DIR}/tests/e2e/run_in_wine.py $<TARGET_FILE:win32_tests>)
  # The same tests on a Western system (ANSI code page 1252, OEM 437): the installer's texts stay
  # code page 936 whatever the system's code pages are.
  add_test(NAME win32.tests.western
    COMMAND ${TALLOWIN_PYTHON} ${CMAKE_SOURCE_DIR}/tests/e2e/run_in_wine.py --locale C.UTF-8
            $<TARGET_FILE:win32_tests>)
  file(GLOB e2e_tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/e2e/test_*.py)
  foreach(script ${e2e_tests})
    get_filename_component(name ${script} NAME_WE)
    string(REPLACE "test_" "" name ${name})
    add_test(NAME e2e.${name} COMMAND ${TALLOWIN_PYTHON} ${script})
    list(APPEND e2e_names e2e.${name})
  endforeach()
  set_tests_properties(win32.tests win32.tests.western ${e2e_names} PROPERTIES
    ENVIRONMENT "${e2e_env}" TIMEOUT 600 WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/tests/e2e)
endif()
