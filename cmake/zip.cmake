# The ZIP extractor's pieces, shared by the three builds and by the host tools (tools/):
#   minizip          Debian's minizip sources (scripts/setup puts them in .deps, Debian's patches
#                    applied), the reader from a copy mended for zip64 fields (below), over the
#                    build's own zlib: MinGW's static one for Windows, the host's for the native
#                    build, Debian's sources compiled for a Linux cross build; Windows' file
#                    functions (iowin32.c) in the Windows builds
#   minizip_writer   minizip's archive writer, for tests that make their own archives
#   tallowin_zip_library(NAME)  the portable walk and name checks; natively with the POSIX seam
include_guard(GLOBAL)

get_filename_component(TALLOWIN_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
set(TALLOWIN_DEPS_DIR ${TALLOWIN_ROOT}/.deps CACHE PATH "Where scripts/setup put minizip's sources")

set(MINIZIP_DIR ${TALLOWIN_DEPS_DIR}/minizip)
if(NOT EXISTS ${MINIZIP_DIR}/unzip.c)
  message(FATAL_ERROR "minizip sources missing in ${MINIZIP_DIR}: run scripts/setup")
endif()

if(WIN32)
  find_library(ZLIB_STATIC NAMES libz.a REQUIRED)
  set(TALLOWIN_ZLIB ${ZLIB_STATIC})
  set(minizip_io ${MINIZIP_DIR}/iowin32.c)
elseif(CMAKE_CROSSCOMPILING)
  # A Linux build for another processor (the 32-bit unit tests) has no Debian zlib of its own: it
  # compiles Debian's zlib sources (scripts/setup puts them in .deps), the parts that ZIP archives
  # and PNG pictures need, without the gzip file functions.
  set(ZLIB_DIR ${TALLOWIN_DEPS_DIR}/zlib)
  if(NOT EXISTS ${ZLIB_DIR}/inflate.c)
    message(FATAL_ERROR "zlib sources missing in ${ZLIB_DIR}: run scripts/setup")
  endif()
  add_library(zlib_from_source STATIC)
  foreach(part adler32 compress crc32 deflate inffast inflate inftrees trees uncompr zutil)
    target_sources(zlib_from_source PRIVATE ${ZLIB_DIR}/${part}.c)
  endforeach()
  target_include_directories(zlib_from_source SYSTEM PUBLIC ${ZLIB_DIR})
  target_compile_options(zlib_from_source PRIVATE -w)
  set(TALLOWIN_ZLIB zlib_from_source)
  set(minizip_io "")
else()
  find_package(ZLIB REQUIRED)
  set(TALLOWIN_ZLIB ZLIB::ZLIB)
  set(minizip_io "")
endif()

# minizip's reader learns that a zip64 extra field holds an entry's sizes or offset when the
# 32-bit field reads (ZPOS64_T)(unsigned long)-1: 0xFFFFFFFF where long has 32 bits (Windows),
# but 2^64-1 on 64-bit Linux, where the native build and the build's payload check would then
# never read the zip64 field and refuse a valid archive of 4 GiB or one written with zip64 fields.
# The build compiles a copy of Debian's unzip.c in which those comparisons name 0xFFFFFFFF, as
# every build reads them on Windows; Debian's sources stay as they are. A minizip whose text no
# longer matches stops the configuration rather than build unmended.
set(minizip_mended ${CMAKE_BINARY_DIR}/minizip-mended)
file(READ ${MINIZIP_DIR}/unzip.c unzip_source)
set(zip64_test "(ZPOS64_T)(unsigned long)-1")
string(REGEX MATCHALL "\\(ZPOS64_T\\)\\(unsigned long\\)-1" zip64_tests "${unzip_source}")
list(LENGTH zip64_tests zip64_count)
if(NOT zip64_count EQUAL 3)
  message(FATAL_ERROR "minizip's unzip.c compares ${zip64_count} fields with ${zip64_test}, not 3: "
                      "review the zip64 mend in cmake/zip.cmake")
endif()
string(REPLACE "${zip64_test}" "(ZPOS64_T)0xFFFFFFFFu" unzip_source "${unzip_source}")
set(unzip_mended_file ${minizip_mended}/unzip.c)
set(unzip_written "")
if(EXISTS ${unzip_mended_file})
  file(READ ${unzip_mended_file} unzip_written)
endif()
if(NOT unzip_written STREQUAL unzip_source)
  file(WRITE ${unzip_mended_file} "${unzip_source}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${MINIZIP_DIR}/unzip.c)

# The reader is compiled inside platform/zip/unzip_layout.c, which answers where minizip found
# the central directory and an entry's data. Reading in 256 KiB steps instead of minizip's 16 KiB
# keeps the file calls few on large entries.
add_library(minizip STATIC ${TALLOWIN_ROOT}/platform/zip/unzip_layout.c ${MINIZIP_DIR}/ioapi.c ${minizip_io})
target_include_directories(minizip SYSTEM PUBLIC ${MINIZIP_DIR})
target_include_directories(minizip BEFORE PRIVATE ${minizip_mended} ${TALLOWIN_ROOT})
target_compile_definitions(minizip PRIVATE NOCRYPT NOUNCRYPT UNZ_BUFSIZE=262144)
target_compile_options(minizip PRIVATE -w)
target_link_libraries(minizip PUBLIC ${TALLOWIN_ZLIB})

add_library(minizip_writer STATIC EXCLUDE_FROM_ALL ${MINIZIP_DIR}/zip.c)
target_compile_definitions(minizip_writer PRIVATE NOCRYPT)
target_compile_options(minizip_writer PRIVATE -w)
target_link_libraries(minizip_writer PUBLIC minizip)

function(tallowin_zip_library name)
  set(sources
    ${TALLOWIN_ROOT}/platform/zip/entry_name.cpp
    ${TALLOWIN_ROOT}/platform/zip/entry_times.cpp
    ${TALLOWIN_ROOT}/platform/zip/extract.cpp)
  if(NOT WIN32)
    list(APPEND sources ${TALLOWIN_ROOT}/platform/zip/posix_destination.cpp)
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${TALLOWIN_ROOT})
  target_link_libraries(${name} PUBLIC minizip)
endfunction()
