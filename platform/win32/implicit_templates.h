// Put in front of every C++ source of the installer's Windows code (-include, cmake/windows.cmake).
//
// libstdc++ declares its texts (std::string, std::wstring) and a few other templates as explicitly
// instantiated in the library, so a program links the library's prebuilt copies: whole objects,
// every member of the class in them, built with exceptions. With the declarations switched off,
// the compiler instantiates just the members that the installer uses, as it builds them (without
// exceptions). The behaviour is the same code from the same headers.
#pragma once

#include <bits/c++config.h>

#undef _GLIBCXX_EXTERN_TEMPLATE
#define _GLIBCXX_EXTERN_TEMPLATE 0
