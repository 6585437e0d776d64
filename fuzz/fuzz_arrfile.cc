// Fuzz target: the array file reader and the header parser on arbitrary bytes.
//
// The first input byte chooses how the file is read: bits 0-2 the record
// selector appended to the name, bit 3 reading record after record from one
// open file with ArrReadMul instead of one ArrRead. The rest of the input is
// the array file. Every header read and the input itself (as text) go
// through GetData.
//
// Allocations above 64 MB fail here as if memory had run out: an array file
// of 64 KB can claim a compressed block of 1.7 GB, which costs seconds under
// AddressSanitizer, and the reader's failure path is worth reaching too.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "arrlib/arrlib.h"

namespace {

constexpr const char* kFile = "in.arr";
constexpr const char* kSelectors[8] = {"", "[1]", "[2]", "[3]", "[]", "[0]", "[x]", "]"};

void write_file(const char* name, const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(name, "wb");
  if (!f) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
}

// Every item a caller asks for, in both conversions.
void parse_header(const char* text) {
  static const char* const kNames[] = {"Delta|Dd", "Xmin|Xa", "Ymax|Ye", "FORMAT",
                                       "TITLE"};
  std::vector<char> value(std::strlen(text) + 1);
  for (const char* names : kNames) {
    float number = 0.0f;
    (void)GetData(names, text, "%f", &number);
    if (GetData(names, text, "%s", value.data()) == 1 &&
        std::strlen(value.data()) >= value.size())
      __builtin_trap();
  }
}

// A block the reader hands out must hold exactly what its descriptor says.
void check_array(const ArrDsc& desc) {
  if (desc.start == nullptr) return;
  if (desc.numdm < 0 || desc.numdm > kArrMaxDims || desc.elmsz < 1) __builtin_trap();
  long long size = desc.elmsz;
  for (int k = 0; k < desc.numdm; ++k)
    size *= static_cast<long long>(desc.dim[k].hgh) - desc.dim[k].low + 1;
  if (size != desc.ttlsz) __builtin_trap();
  const auto* bytes = static_cast<const volatile unsigned char*>(desc.start);
  (void)bytes[0];
  (void)bytes[desc.ttlsz - 1];
}

}  // namespace

extern "C" const char* __asan_default_options() {
  return "allocator_may_return_null=1:max_allocation_size_mb=64";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A private folder under TMPDIR (tests/fuzz.sh removes its TMPDIR).
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
                    "/korvid_fuzz_arr_XXXXXX";
  if (!mkdtemp(dir.data()) || chdir(dir.c_str()) != 0) std::abort();
  // The library's error log is not what this target checks.
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned mode = data[0];
  write_file(kFile, data + 1, size - 1);
  const std::string name = std::string(kFile) + kSelectors[mode & 7];

  ErrStatus status;
  std::vector<char> header(kArrHeaderSize, '\0');
  ArrDsc desc;
  (void)ArrDefine(status, &desc, 0);
  if ((mode & 8) == 0) {
    (void)ArrRead(status, name.c_str(), 2, header.data(), &desc);
    check_array(desc);
    parse_header(header.data());
    (void)ArrFree(&desc);
  } else {
    // Record after record from where the previous read stopped.
    ArrFile file;
    int result = 0;
    for (int i = 0; i < 8 && result >= 0; ++i) {
      result = ArrReadMul(status, i == 0 ? name.c_str() : kFile, 2, header.data(),
                          &desc, file);
      check_array(desc);
      parse_header(header.data());
      (void)ArrFree(&desc);
    }
    if (file.fp != nullptr) std::fclose(file.fp);
  }

  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  parse_header(text.c_str());
  return 0;
}
