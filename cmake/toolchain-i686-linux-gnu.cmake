# The native build's tests compiled as 32-bit x86 Linux code (build/native32): the installer's
# portable routines run there with 32-bit pointers and sizes, as in the 32-bit product. This machine
# runs no 32-bit program, so ctest runs them under qemu's user-mode emulation with the cross
# toolchain's own libraries. LeakSanitizer cannot work under that emulation (it stops the process's
# threads with ptrace): leak checking stays with the 64-bit native build.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH /usr/i686-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# AddressSanitizer's quarantine of freed memory is held small: at its default it fills the emulated
# 32-bit address space in the tests that make archives of tens of thousands of entries.
set(CMAKE_CROSSCOMPILING_EMULATOR env ASAN_OPTIONS=detect_leaks=0:quarantine_size_mb=16 qemu-i386 -L /usr/i686-linux-gnu)
# Line tables only: the emulated suite's reports need no more, and full debug information costs
# about a quarter of its compile time.
set(CMAKE_C_FLAGS_RELWITHDEBINFO_INIT "-O2 -g1 -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO_INIT "-O2 -g1 -DNDEBUG")
