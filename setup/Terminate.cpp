// The launcher's own terminate handler. The standard library's verbose one prints the
// exception's demangled type name, which drags the demangler, some 30 KB, into a program
// that has no console to print to; every exception is caught by the event dispatch anyway.
#include <cstdlib>

namespace __gnu_cxx {

void __verbose_terminate_handler() {
  std::abort();
}

}  // namespace __gnu_cxx
