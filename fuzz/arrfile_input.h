// One input of the array-file fuzz target, run the way the target runs it.
// Shared with the regression replay of the unit tests, so that a finding
// replays there exactly as it was found.
//
// The first input byte chooses how the file is read: bits 0-2 the record
// selector appended to the name, bit 3 reading record after record from one
// open file with ArrReadMul instead of one ArrRead. The rest of the input is
// the array file, written to `file` in the working directory. Every header
// read and the input itself (as text) go through GetData. A broken
// invariant traps.
#ifndef KORVID_FUZZ_ARRFILE_INPUT_H_
#define KORVID_FUZZ_ARRFILE_INPUT_H_

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "arrlib/arrlib.h"

namespace arrfile_input {

inline void WriteFile(const char* name, const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(name, "wb");
  if (!f) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
}

// Every item a caller asks for, in both conversions.
inline void ParseHeader(const char* text) {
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

// A block the reader hands out must hold exactly what its descriptor says;
// an empty array has none.
inline void CheckArray(const ArrDsc& desc) {
  if (desc.start == nullptr) return;
  if (desc.numdm < 0 || desc.numdm > kArrMaxDims || desc.ttlsz < 1) __builtin_trap();
  long long size = desc.elmsz;
  for (int k = 0; k < desc.numdm; ++k)
    size *= static_cast<long long>(desc.dim[k].hgh) - desc.dim[k].low + 1;
  if (size != desc.ttlsz) __builtin_trap();
  const auto* bytes = static_cast<const volatile unsigned char*>(desc.start);
  (void)bytes[0];
  (void)bytes[desc.ttlsz - 1];
}

inline void Run(const std::uint8_t* data, std::size_t size, const char* file = "in.arr") {
  static constexpr const char* kSelectors[8] = {"", "[1]", "[2]", "[3]",
                                                "[]", "[0]", "[x]", "]"};
  if (size == 0) return;
  const unsigned mode = data[0];
  WriteFile(file, data + 1, size - 1);
  const std::string name = std::string(file) + kSelectors[mode & 7];

  ErrStatus status;
  std::vector<char> header(kArrHeaderSize, '\0');
  ArrDsc desc;
  (void)ArrDefine(status, &desc, 0);
  if ((mode & 8) == 0) {
    (void)ArrRead(status, name.c_str(), 2, header.data(), &desc);
    CheckArray(desc);
    ParseHeader(header.data());
    (void)ArrFree(&desc);
  } else {
    // Record after record from where the previous read stopped.
    ArrFile open_file;
    int result = 0;
    for (int i = 0; i < 8 && result >= 0; ++i) {
      result = ArrReadMul(status, i == 0 ? name.c_str() : file, 2, header.data(), &desc,
                          open_file);
      CheckArray(desc);
      ParseHeader(header.data());
      (void)ArrFree(&desc);
    }
    if (open_file.fp != nullptr) std::fclose(open_file.fp);
  }

  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  ParseHeader(text.c_str());
}

}  // namespace arrfile_input

#endif  // KORVID_FUZZ_ARRFILE_INPUT_H_
