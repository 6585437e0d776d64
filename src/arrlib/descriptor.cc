// Array descriptors: setting up the bounds, deriving byte distances, size
// and offset, and releasing the data block.
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "arrlib/arrlib.h"
#include "arrlib/arrlib_internal.h"

namespace {

constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();

// Derives mul, ttlsz and offset from elmsz, numdm and the bounds. An
// element size or an extent of 0 makes an empty array of 0 bytes, which
// the reader returns without a block. Every product is formed in 64 bits
// and checked before it is stored, so a descriptor never holds a wrapped
// byte distance, a wrapped offset or a negative size.
int derive(ErrStatus& status, ArrDsc* desc) {
  if (desc->numdm < 0 || desc->numdm > kArrMaxDims)
    return ArrReport(status, ArrCode::kDefineNumdm);
  std::int64_t size = desc->elmsz;
  std::int32_t mul[kArrMaxDims] = {};
  for (int k = desc->numdm - 1; k >= 0; --k) {
    const ArrDim& d = desc->dim[k];
    // |size| stays below 2^31 and |extent| at most 2^32: no 64-bit wrap.
    mul[k] = static_cast<std::int32_t>(size);
    size *= std::int64_t{d.hgh} - d.low + 1;
    if (size > kInt32Max || size < kInt32Min)
      return ArrReport(status, ArrCode::kDefineSize);
  }
  if (size < 0) return ArrReport(status, ArrCode::kDefineSize);
  // Every term low * mul is below 2^62 and every partial sum is checked to
  // stay in 32 bits, so the 64-bit sum never wraps.
  std::int64_t offset = 0;
  for (int k = 0; k < desc->numdm; ++k) {
    offset -= std::int64_t{desc->dim[k].low} * mul[k];
    if (offset > kInt32Max || offset < kInt32Min)
      return ArrReport(status, ArrCode::kDefineSize);
  }
  for (int k = 0; k < desc->numdm; ++k) desc->dim[k].mul = mul[k];
  desc->ttlsz = static_cast<std::int32_t>(size);
  desc->offset = static_cast<std::int32_t>(offset);
  return 0;
}

}  // namespace

int ArrDefineList(ErrStatus& status, ArrDsc* desc, int elmsz, const int* args,
                  int nargs) {
  if (desc == nullptr) return 0;
  desc->start = nullptr;
  if (elmsz == 0) {
    *desc = ArrDsc{};
    return 0;
  }
  if (elmsz > 0) {
    auto arg = [&](int i) { return i < nargs ? args[i] : 0; };
    desc->usrcnt = 0;
    desc->elmsz = elmsz;
    desc->maxdm = kArrMaxDims;
    desc->numdm = arg(0);
    for (int k = 0; k < desc->numdm && k < kArrMaxDims; ++k) {
      desc->dim[k].low = arg(1 + 2 * k);
      desc->dim[k].hgh = arg(2 + 2 * k);
    }
  }
  return derive(status, desc);
}

int ArrFree(ArrDsc* desc) {
  if (desc == nullptr || desc->start == nullptr) return 0;
  if (desc->usrcnt >= 0) {
    --desc->usrcnt;
    if (desc->usrcnt > 0) return desc->usrcnt;
    std::free(desc->start);
  }
  desc->start = nullptr;
  desc->usrcnt = 0;
  return 0;
}
