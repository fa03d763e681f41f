// libstdc++'s std::random_device takes glibc's arc4random, which came with glibc 2.36, and the
// static libstdc++ links it in with the strings of its exceptions although nothing here draws
// a random number. Defined here, the native programs run on glibc 2.35 (Ubuntu 22.04) too:
// the same kernel generator that glibc's own reads, through getrandom (glibc 2.25).
#include <errno.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/random.h>

uint32_t arc4random(void) {
  uint32_t value;
  size_t got = 0;
  while (got < sizeof value) {
    const ssize_t drawn = getrandom((char*)&value + got, sizeof value - got, 0);
    if (drawn > 0) {
      got += (size_t)drawn;
    } else if (errno != EINTR) {
      abort();  // as glibc's: arc4random has no way to fail
    }
  }
  return value;
}
