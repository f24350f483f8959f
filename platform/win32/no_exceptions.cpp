// The installer is built without exceptions; its code reports failures as values. What is left
// of exceptions lives in the standard library, which reports a broken precondition (an index out
// of range, a text longer than its maximum, an empty std::function called) by throwing from
// these entry points. Nothing catches there, so before they were defined here each ended in
// std::terminate and the runtime's failure box; now they end in the same box directly, and the
// product carries no exception objects, no unwinder and no message texts for them.
//
// Linked into the installer's program only: the tests keep the standard library's own
// definitions and the exceptions that their framework relies on.
#include <functional>
#include <string>

#include "platform/win32/runtime.h"

namespace std {

void __throw_bad_exception() { platform::win32::internalFailure(); }
void __throw_bad_alloc() { platform::win32::internalFailure(); }
void __throw_bad_array_new_length() { platform::win32::internalFailure(); }
void __throw_bad_cast() { platform::win32::internalFailure(); }
void __throw_bad_typeid() { platform::win32::internalFailure(); }
void __throw_bad_function_call() { platform::win32::internalFailure(); }
void __throw_logic_error(const char*) { platform::win32::internalFailure(); }
void __throw_domain_error(const char*) { platform::win32::internalFailure(); }
void __throw_invalid_argument(const char*) { platform::win32::internalFailure(); }
void __throw_length_error(const char*) { platform::win32::internalFailure(); }
void __throw_out_of_range(const char*) { platform::win32::internalFailure(); }
void __throw_out_of_range_fmt(const char*, ...) { platform::win32::internalFailure(); }
void __throw_runtime_error(const char*) { platform::win32::internalFailure(); }
void __throw_range_error(const char*) { platform::win32::internalFailure(); }
void __throw_overflow_error(const char*) { platform::win32::internalFailure(); }
void __throw_underflow_error(const char*) { platform::win32::internalFailure(); }

}  // namespace std

// The handler that std::terminate calls unless another was set: the runtime's failure box in
// place of the standard library's report, which would bring a C++ name demangler along.
namespace __gnu_cxx {
void __verbose_terminate_handler() { platform::win32::internalFailure(); }
}  // namespace __gnu_cxx
