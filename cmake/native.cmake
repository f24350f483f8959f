# The native build: the installer's routines and the kit's portable logic under test, against the
# platform double, with AddressSanitizer and UndefinedBehaviorSanitizer. The same build made for
# 32-bit x86 (cmake/toolchain-i686-linux-gnu.cmake, build/native32) runs the same unit tests as
# 32-bit code under emulation, named unit32.*; the checks that do not depend on the processor (the
# host tools, the template compiler) stay with the machine's own build.
option(TALLOWIN_SANITIZE "Build the native tests with ASan and UBSan" ON)

# The ZIP extractor's portable walk with its POSIX seam, under test; the host tools (tools/) build
# their own copy without sanitizers.
include(${CMAKE_SOURCE_DIR}/cmake/zip.cmake)
tallowin_zip_library(tallowin_zip)
if(NOT CMAKE_CROSSCOMPILING)
  add_subdirectory(tools)
endif()

if(TALLOWIN_SANITIZE)
  set(sanitize -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  foreach(target tallowin_installer tallowin_platform_portable tallowin_zip)
    target_compile_options(${target} PRIVATE ${sanitize})
  endforeach()
endif()

if(CMAKE_CROSSCOMPILING)
  # Debian's GoogleTest libraries are the machine's own: the cross build compiles its sources.
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
else()
  find_package(GTest REQUIRED)
endif()
enable_testing()

# The double answers with what the installer really carries and converts with the real code page:
# the removal script's template as the build wraps it, and code page 936's table.
set(double_out ${CMAKE_BINARY_DIR}/double)
file(MAKE_DIRECTORY ${double_out})
add_custom_command(OUTPUT ${double_out}/BATCH.rec
  COMMAND ${TALLOWIN_PYTHON} ${CMAKE_SOURCE_DIR}/resources/make_record.py --gbk-from-utf8
          ${CMAKE_SOURCE_DIR}/resources/window/speed_template.txt ${double_out}/BATCH.rec
  DEPENDS ${CMAKE_SOURCE_DIR}/resources/make_record.py ${CMAKE_SOURCE_DIR}/resources/window/speed_template.txt
  COMMENT "Wrapping the batch template for the double")
add_custom_command(OUTPUT ${double_out}/code_page_936.cpp
  COMMAND ${TALLOWIN_PYTHON} ${CMAKE_SOURCE_DIR}/tests/double/make_code_page_936.py ${double_out}/code_page_936.cpp
  DEPENDS ${CMAKE_SOURCE_DIR}/tests/double/make_code_page_936.py
  COMMENT "Tabling code page 936 for the double")
add_custom_target(double_records DEPENDS ${double_out}/BATCH.rec)
add_library(tallowin_platform_double STATIC tests/double/platform_double.cpp ${double_out}/code_page_936.cpp)
target_include_directories(tallowin_platform_double PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(tallowin_platform_double PUBLIC tallowin_platform_portable)
target_compile_definitions(tallowin_platform_double PRIVATE TALLOWIN_BATCH_RECORD="${double_out}/BATCH.rec")
add_dependencies(tallowin_platform_double double_records)

file(GLOB unit_tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/unit/*_test.cpp)
add_executable(unit_tests ${unit_tests} tests/zip/zip_writer.cpp)
string(REPLACE ";" " " not_yet_defined "${TALLOWIN_HANDLERS_NOT_YET_DEFINED}")
target_compile_definitions(unit_tests PRIVATE TALLOWIN_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
  TALLOWIN_PYTHON="${TALLOWIN_PYTHON}" TALLOWIN_HANDLERS_NOT_YET_DEFINED="${not_yet_defined}")
target_link_libraries(unit_tests PRIVATE
  -Wl,--start-group tallowin_installer tallowin_platform_double tallowin_platform_portable -Wl,--end-group
  tallowin_zip minizip_writer GTest::gtest GTest::gtest_main)
if(TALLOWIN_SANITIZE)
  target_compile_options(tallowin_platform_double PRIVATE ${sanitize})
  target_compile_options(unit_tests PRIVATE ${sanitize})
  target_link_options(unit_tests PRIVATE ${sanitize})
endif()

if(CMAKE_CROSSCOMPILING)
  # Under the emulator a process's start costs about a second: one test a suite, named unit32.<suite>
  # (cmake/test_suites.cmake), listed after every link; ctest reads the list when it runs.
  string(REPLACE ";" "|" emulator "${CMAKE_CROSSCOMPILING_EMULATOR}")
  set(suites_list ${CMAKE_BINARY_DIR}/unit32_suites.cmake)
  add_custom_command(TARGET unit_tests POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D PROGRAM=$<TARGET_FILE:unit_tests> -D "EMULATOR=${emulator}" -D PREFIX=unit32.
            -D OUT=${suites_list} -P ${CMAKE_SOURCE_DIR}/cmake/test_suites.cmake
    VERBATIM)
  set(emulator_words "")
  foreach(word ${CMAKE_CROSSCOMPILING_EMULATOR})
    string(APPEND emulator_words " [=[${word}]=]")
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/unit32_include.cmake
    "set(unit32_emulator${emulator_words})\n"
    "if(EXISTS [=[${suites_list}]=])\n  include([=[${suites_list}]=])\nelse()\n"
    "  add_test(unit32.NOT_BUILT unit32.NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_BINARY_DIR}/unit32_include.cmake)
else()
  include(GoogleTest)
  # Cases of a table are named by their index: their values are structures, which would print as
  # raw bytes (pointers among them) and name a case differently from build to build.
  gtest_discover_tests(unit_tests TEST_PREFIX "unit." DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES)
endif()

# The window template compiler: bad templates refused with their reasons, a good one compiled into
# tables that read back as it holds.
if(NOT CMAKE_CROSSCOMPILING)
  add_test(NAME template.compiler
    COMMAND ${TALLOWIN_PYTHON} ${CMAKE_SOURCE_DIR}/tests/template/compile_template_test.py
            ${CMAKE_SOURCE_DIR} ${CMAKE_CXX_COMPILER})
  set_tests_properties(template.compiler PROPERTIES ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1")
endif()
