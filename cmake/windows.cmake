# The Windows builds: the installer itself, its resources and its Win32 tests.
set(TALLOWIN_PYTHON /usr/bin/python3 CACHE FILEPATH "Debian's python3 with PIL, which makes the resources")
set(TALLOWIN_DEPS_DIR ${CMAKE_SOURCE_DIR}/.deps CACHE PATH "Where scripts/setup put minizip's sources")
set(TALLOWIN_PAYLOAD "" CACHE FILEPATH "A real payload ZIP to carry instead of the sample payload")

# Statically linked: the installer imports nothing but DLLs that come with Windows.
set(TALLOWIN_WIN_LINK -static -static-libgcc -static-libstdc++)
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601)

# minizip, compiled from Debian's source package with Debian's patches applied.
set(MINIZIP_DIR ${TALLOWIN_DEPS_DIR}/minizip)
if(NOT EXISTS ${MINIZIP_DIR}/unzip.c)
  message(FATAL_ERROR "minizip sources missing in ${MINIZIP_DIR}: run scripts/setup")
endif()
add_library(minizip STATIC ${MINIZIP_DIR}/unzip.c ${MINIZIP_DIR}/ioapi.c ${MINIZIP_DIR}/iowin32.c)
target_include_directories(minizip SYSTEM PUBLIC ${MINIZIP_DIR})
target_compile_definitions(minizip PRIVATE NOCRYPT NOUNCRYPT)
target_compile_options(minizip PRIVATE -w)
find_library(ZLIB_STATIC NAMES libz.a REQUIRED)
target_link_libraries(minizip PUBLIC ${ZLIB_STATIC})

include(${CMAKE_SOURCE_DIR}/cmake/resources.cmake)

add_library(tallowin_platform_win32 STATIC
  platform/win32/dialogs.cpp
  platform/win32/edit_host.cpp
  platform/win32/encoding.cpp
  platform/win32/form_window.cpp
  platform/win32/gdiplus_api.cpp
  platform/win32/modal_scope.cpp
  platform/win32/pump.cpp
  platform/win32/render.cpp
  platform/win32/resources.cpp
  platform/win32/runtime.cpp
  platform/win32/syslib.cpp
  platform/win32/system.cpp
)
target_include_directories(tallowin_platform_win32 PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(tallowin_platform_win32 PUBLIC tallowin_platform_portable minizip
  ole32 oleaut32 uuid shell32 advapi32 user32 gdi32)

add_executable(TallowinSetup WIN32 platform/win32/main.cpp ${TALLOWIN_RC})
target_link_libraries(TallowinSetup PRIVATE
  -Wl,--start-group tallowin_installer tallowin_platform_win32 tallowin_platform_portable -Wl,--end-group)
target_link_options(TallowinSetup PRIVATE ${TALLOWIN_WIN_LINK})
add_dependencies(TallowinSetup tallowin_resources)

# ---- Tests ------------------------------------------------------------------------------------------
enable_testing()
set(TALLOWIN_E2E_WORK ${CMAKE_BINARY_DIR}/e2e)
find_program(TALLOWIN_OBJDUMP NAMES ${TALLOWIN_MINGW_TRIPLE}-objdump REQUIRED)

# What the product's file says of itself: format, subsystem, imports, manifest, icon.
add_test(NAME inspect.${CMAKE_SYSTEM_PROCESSOR}
  COMMAND ${TALLOWIN_PYTHON} ${CMAKE_SOURCE_DIR}/tests/inspect_exe.py $<TARGET_FILE:TallowinSetup>
          ${TALLOWIN_OBJDUMP} ${CMAKE_SYSTEM_PROCESSOR})

# This machine runs 64-bit Windows programs only: the x86_64 build is the one that runs.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

  # A DLL of a system name planted beside a test program: it must never load.
  add_library(planted_dll SHARED tests/win32/planted_dll.c)
  set_target_properties(planted_dll PROPERTIES PREFIX "" OUTPUT_NAME dbghelp
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/planted)
  target_link_options(planted_dll PRIVATE -static)

  file(GLOB win32_tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/win32/*_test.cpp)
  add_executable(win32_tests ${win32_tests} ${TALLOWIN_RC})
  add_dependencies(win32_tests tallowin_resources planted_dll)
  target_link_libraries(win32_tests PRIVATE
    -Wl,--start-group tallowin_installer tallowin_platform_win32 tallowin_platform_portable -Wl,--end-group
    gtest gtest_main)
  target_link_options(win32_tests PRIVATE ${TALLOWIN_WIN_LINK})
  set_target_properties(win32_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/planted)

  add_executable(probe tests/e2e/probe.cpp)
  target_link_options(probe PRIVATE -static)
  target_link_libraries(probe PRIVATE shell32)

  set(e2e_env
    "TALLOWIN_INSTALLER=$<TARGET_FILE:TallowinSetup>"
    "TALLOWIN_PROBE=$<TARGET_FILE:probe>"
    "TALLOWIN_E2E_WORK=${TALLOWIN_E2E_WORK}"
    "TALLOWIN_SHOTS=${CMAKE_BINARY_DIR}/screenshots"
    "PYTHONDONTWRITEBYTECODE=1")
  add_test(NAME win32.tests
    COMMAND ${TALLOWIN_PYTHON} ${CMAKE_SOURCE_DIR}/tests/e2e/run_in_wine.py $<TARGET_FILE:win32_tests>)
  file(GLOB e2e_tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/e2e/test_*.py)
  foreach(script ${e2e_tests})
    get_filename_component(name ${script} NAME_WE)
    string(REPLACE "test_" "" name ${name})
    add_test(NAME e2e.${name} COMMAND ${TALLOWIN_PYTHON} ${script})
    list(APPEND e2e_names e2e.${name})
  endforeach()
  set_tests_properties(win32.tests ${e2e_names} PROPERTIES
    ENVIRONMENT "${e2e_env}" TIMEOUT 600 WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/tests/e2e)
endif()
