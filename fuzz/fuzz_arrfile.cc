// Fuzz target: the array file reader and the header parser on arbitrary bytes
// (fuzz/arrfile_input.h says how an input is read).
//
// The array file is a file in memory (memfd), named by its /proc/self/fd
// path: the reader opens it by name as it opens any file, and writing it
// costs no disk.
//
// Allocations above 64 MB fail here as if memory had run out: an array file
// of 64 KB can claim a compressed block of 1.7 GB, which costs seconds under
// AddressSanitizer, and the reader's failure path is worth reaching too.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/arrfile_input.h"

namespace {

std::string& file_name() {
  static std::string name;
  return name;
}

}  // namespace

extern "C" const char* __asan_default_options() {
  return "allocator_may_return_null=1:max_allocation_size_mb=64";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A private folder under TMPDIR (tests/fuzz.sh removes its TMPDIR), for
  // whatever else a read might touch.
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
                    "/korvid_fuzz_arr_XXXXXX";
  if (!mkdtemp(dir.data()) || chdir(dir.c_str()) != 0) std::abort();
  const int fd = memfd_create("in.arr", 0);
  if (fd < 0) std::abort();
  file_name() = "/proc/self/fd/" + std::to_string(fd);
  // The library's error log is not what this target checks.
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  arrfile_input::Run(data, size, file_name().c_str());
  return 0;
}
