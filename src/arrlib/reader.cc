// Array file reader: walks the records of an array file to the selected
// one and reads its header, descriptor and data (raw or .Z compressed), in
// either byte order.
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "arrlib/arrlib.h"
#include "arrlib/arrlib_internal.h"

namespace {

// Header lengths from this size on end the record sequence (or, in the
// first record, are an error): the header buffer holds 4002 bytes and a NUL.
constexpr std::int32_t kHeaderLimit = 4003;

// The name split into the file to open and the record to read.
struct RecordName {
  std::string path;
  long record = 1;
};

// Parses "name[N]"; returns 0 or the code to report.
int split_name(const char* name, RecordName& out, ArrCode& code) {
  std::string text = name != nullptr ? name : "";
  if (text.empty()) {
    code = ArrCode::kReadMulEmptyName;
    return -1;
  }
  out.record = 1;
  if (text.back() == ']') {
    std::size_t open = text.rfind('[', text.size() - 2);
    if (open == std::string::npos || open < 1) {
      code = ArrCode::kReadMulNoBracket;
      return -1;
    }
    std::string inner = text.substr(open + 1, text.size() - open - 2);
    if (inner.empty()) {
      out.record = 0;  // matches no record
    } else {
      char* end = nullptr;
      long n = std::strtol(inner.c_str(), &end, 10);
      if (end != inner.c_str()) {
        if (n < 1) {
          code = ArrCode::kReadMulBadRecord;
          return -1;
        }
        out.record = n;
      }
    }
    text.resize(open);
  }
  for (char& c : text)
    if (c == '\\') c = '/';
  out.path = text;
  return 0;
}

std::uint32_t upper_half(std::int32_t w) {
  return static_cast<std::uint32_t>(w) & 0xFFFF0000u;
}

// Reads one word in the file's byte order; false at the end of the file.
bool read_word(ArrFile& file, std::int32_t& word) {
  unsigned char bytes[4];
  if (std::fread(bytes, 1, sizeof bytes, file.fp) != sizeof bytes) return false;
  word = ArrWordLE(bytes);
  if (file.bigEndian) word = ArrWordReverse(word);
  return true;
}

// Bytes from the current position to the end of the file, or -1 when the
// stream cannot tell.
long long bytes_left(std::FILE* fp) {
  long here = std::ftell(fp);
  if (here < 0 || std::fseek(fp, 0, SEEK_END) != 0) return -1;
  long end = std::ftell(fp);
  if (std::fseek(fp, here, SEEK_SET) != 0 || end < 0) return -1;
  return end > here ? end - here : 0;
}

// Asks for large pages for a large block before it is first written: one
// fault of 2 MB instead of 512 of 4 KB each. Only a hint; where it is not
// taken, nothing changes.
void advise_large_pages(void* block, std::size_t size) {
#if defined(MADV_HUGEPAGE)
  constexpr std::size_t kLarge = std::size_t{4} << 20;
  if (size < kLarge) return;
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto first = (reinterpret_cast<std::uintptr_t>(block) + page - 1) / page * page;
  const auto end = reinterpret_cast<std::uintptr_t>(block) + size;
  (void)madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
  (void)block;
  (void)size;
#endif
}

// Reads compressed data: the stream of `stored` bytes decodes into a new
// block of desc.ttlsz bytes. A damaged record is reported the way the
// format reports it, with the count decoded, but its claims are not
// trusted with memory: a stream that cannot fill the array, being short or
// cut by the end of the file, decodes into a block only as large as the
// bytes really there can expand to, just to be counted.
int read_compressed(ErrStatus& status, ArrFile& file, const std::string& path,
                    ArrDsc* desc, long long stored) {
  const long size = desc->ttlsz;
  const long long left = bytes_left(file.fp);
  const long long reach = LzwMaxOutput(left >= 0 && left < stored ? left : stored);
  const bool fills = size <= reach;
  const long room = fills ? size : static_cast<long>(reach);
  unsigned char* block = nullptr;
  if (room > 0) {
    block = static_cast<unsigned char*>(std::calloc(static_cast<std::size_t>(room), 1));
    if (block == nullptr) return ArrReport(status, ArrCode::kReadMulAllocLzw, size);
    advise_large_pages(block, static_cast<std::size_t>(room));
  }
  // An empty array still has its stream checked, for the decoder's verdict
  // on the header.
  const int count = LzwDecode(file.fp, stored, block, room);
  if (fills && block != nullptr) desc->start = block;
  else std::free(block);
  if (count != size)
    return ArrReport(status, ArrCode::kReadMulDecompressed, count,
                     static_cast<int>(size), path.c_str());
  return 0;
}

// Reads raw data into a new block of desc.ttlsz bytes. A file too short
// for them fails as the read would, before the block is allocated.
int read_raw(ErrStatus& status, ArrFile& file, ArrDsc* desc) {
  const long size = desc->ttlsz;
  const long long left = bytes_left(file.fp);
  if (left >= 0 && size > left) return ArrReport(status, ArrCode::kReadMulReadRaw, size);
  void* block = std::calloc(static_cast<std::size_t>(size), 1);
  if (block == nullptr) return ArrReport(status, ArrCode::kReadMulAllocRaw, size);
  advise_large_pages(block, static_cast<std::size_t>(size));
  desc->start = block;
  if (std::fread(block, 1, static_cast<std::size_t>(size), file.fp) !=
      static_cast<std::size_t>(size))
    return ArrReport(status, ArrCode::kReadMulReadRaw, size);
  return 0;
}

}  // namespace

int ArrReadMul(ErrStatus& status, const char* name, int /*count*/,
               char* header, ArrDsc* desc, ArrFile& file) {
  RecordName selected;
  ArrCode name_code = ArrCode::kReadMulEmptyName;
  if (split_name(name, selected, name_code) != 0)
    return ArrReport(status, name_code, name != nullptr ? name : "");
  if (file.fp == nullptr) {
    file.fp = std::fopen(selected.path.c_str(), "rb");
    if (file.fp == nullptr)
      return ArrReport(status, ArrCode::kReadMulOpen, selected.path.c_str());
  }

  for (long r = 1;; ++r) {
    // Header length; 0, a word with upper bits, an over-long header after
    // the first record, or the end of the file end the record sequence.
    long p = std::ftell(file.fp);
    unsigned char bytes[4];
    bool ended = std::fread(bytes, 1, sizeof bytes, file.fp) != sizeof bytes;
    std::int32_t h = ended ? 0 : ArrWordLE(bytes);
    if (!ended && p == 0) file.bigEndian = upper_half(h) != 0;
    if (!ended && file.bigEndian) h = ArrWordReverse(h);
    if (h == 0 || upper_half(h) != 0) ended = true;
    // Padded to an even length; only a word below 0x10000 gets here.
    const std::int32_t hlen = ended ? 0 : (h + 1) & ~1;
    if (!ended && hlen >= kHeaderLimit) {
      if (p == 0)
        return ArrReport(status, ArrCode::kReadMulHeaderSize, hlen,
                         static_cast<int>(p));
      ended = true;
    }
    if (ended) {
      if (p >= 0) std::fseek(file.fp, p, SEEK_SET);
      return static_cast<int>(-r);
    }

    if (std::fread(header, 1, static_cast<std::size_t>(hlen), file.fp) !=
        static_cast<std::size_t>(hlen))
      return ArrReport(status, ArrCode::kReadMulHeaderRead, hlen);
    header[hlen] = '\0';

    if (desc->start != nullptr) return ArrReport(status, ArrCode::kReadMulDescUsed);
    ArrDefine(status, desc, 0);

    // Descriptor: W1 (element size, or minus the compressed length), W2
    // (dimensions, with the element size in its upper half when
    // compressed), then the bounds.
    std::int32_t w1 = 0;
    if (!read_word(file, w1)) return ArrReport(status, ArrCode::kReadMulW1);
    desc->elmsz = w1;
    if (w1 == 0) return kArrNoArray;
    const bool compressed = w1 < 0;
    std::int32_t w2 = 0;
    if (!read_word(file, w2)) return ArrReport(status, ArrCode::kReadMulW2);
    long n = w2;
    if (compressed) {
      desc->elmsz = w2 >> 16;
      n = w2 & 0xFFFF;
    }
    if (n < 0 || n > kArrMaxDims) return ArrReport(status, ArrCode::kReadMulNumdim, n);
    desc->numdm = static_cast<std::int32_t>(n);
    for (int k = 0; k < desc->numdm; ++k) {
      if (!read_word(file, desc->dim[k].low))
        return ArrReport(status, ArrCode::kReadMulLow);
      if (!read_word(file, desc->dim[k].hgh))
        return ArrReport(status, ArrCode::kReadMulHgh);
    }
    if (ArrDefine(status, desc, -1) < 0)
      return ArrReport(status, ArrCode::kReadMulDefine);

    const long long stored = compressed ? -static_cast<long long>(w1) : desc->ttlsz;
    if (r != selected.record) {
      if (std::fseek(file.fp, static_cast<long>(stored), SEEK_CUR) != 0)
        return ArrReport(status, ArrCode::kReadMulSeek);
      continue;
    }

    if (stored == 0) return 0;
    SwapTable table;
    if (file.bigEndian && ZorDefSwap(status, header, *desc, table) < 0)
      return ArrReport(status, ArrCode::kReadMulSwapTable);
    if (ArrDefine(status, desc, -1) < 0)
      return ArrReport(status, ArrCode::kReadMulRedefine);
    int result = compressed ? read_compressed(status, file, selected.path, desc, stored)
                            : read_raw(status, file, desc);
    if (result < 0) return result;
    // An empty array (ttlsz 0) has no block and no elements to convert; a
    // table that fits the elements needs an element size above 0.
    if (file.bigEndian && desc->start != nullptr && desc->elmsz > 0) {
      auto* element = static_cast<unsigned char*>(desc->start);
      const auto step = static_cast<std::size_t>(desc->elmsz);
      const auto count = static_cast<std::size_t>(desc->ttlsz / desc->elmsz);
      for (std::size_t i = 0; i < count; ++i) SwapBytes(table, element + i * step);
    }
    return 0;
  }
}

int ArrRead(ErrStatus& status, const char* name, int count, char* header,
            ArrDsc* desc) {
  ArrFile file;
  int result = ArrReadMul(status, name, count, header, desc, file);
  if (file.fp != nullptr && std::fclose(file.fp) != 0) {
    RecordName opened;
    ArrCode unused = ArrCode::kReadClose;
    split_name(name, opened, unused);
    return ArrReport(status, ArrCode::kReadClose, opened.path.c_str());
  }
  return result;
}
