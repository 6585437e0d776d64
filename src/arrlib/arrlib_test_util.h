// Test helpers of the array-file library: temporary files, fixture paths,
// the fixture text generator, hand-packed .Z streams, and running the
// compress tools.
#ifndef KORVID_ARRLIB_ARRLIB_TEST_UTIL_H_
#define KORVID_ARRLIB_ARRLIB_TEST_UTIL_H_

#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace arrtest {

using Bytes = std::vector<unsigned char>;

inline std::string FixturePath(const std::string& name) {
  return std::string(KORVID_SOURCE_DIR) + "/tests/fixtures/lzw/" + name;
}

inline Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const std::string& path, const Bytes& data) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data.data()),
            static_cast<std::streamsize>(data.size()));
}

/// A fresh directory under the system's temporary folder, removed at the end.
class TempDir {
 public:
  TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "korvid_arr_XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) != nullptr) path_ = buf.data();
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  bool ok() const { return !path_.empty(); }

 private:
  std::string path_;
};

/// The fixture text of make_fixtures.py: words of syllables, then noise.
inline Bytes GenerateText(std::size_t text_bytes, std::size_t noise_bytes,
                          std::uint32_t seed = 12345) {
  static const char* const kSyllables[] = {"ka", "ro", "mi", "ten", "sul", "va",
                                           "do", "pe", "lin", "gor", "ast", "ue",
                                           "zi", "bor", "nix", "fa"};
  std::uint32_t state = seed;
  auto rnd = [&state]() {
    state = (state * 1103515245u + 12345u) & 0x7FFFFFFFu;
    return state >> 8;
  };
  Bytes out;
  while (out.size() < text_bytes) {
    std::string word;
    unsigned parts = 1 + rnd() % 3;
    for (unsigned i = 0; i < parts; ++i) word += kSyllables[rnd() % 16];
    out.insert(out.end(), word.begin(), word.end());
    out.push_back(rnd() % 9 == 0 ? '\n' : ' ');
  }
  out.resize(text_bytes);
  for (std::size_t i = 0; i < noise_bytes; ++i)
    out.push_back(static_cast<unsigned char>(rnd() & 0xFF));
  return out;
}

/// A stream of 9-bit codes (no width change), packed least significant bit
/// first behind the header bytes 1F 9D `flags`.
inline Bytes Pack9(const std::vector<int>& codes, unsigned char flags = 0x90) {
  Bytes out = {0x1F, 0x9D, flags};
  std::uint32_t acc = 0;
  int bits = 0;
  for (int code : codes) {
    acc |= static_cast<std::uint32_t>(code) << bits;
    bits += 9;
    while (bits >= 8) {
      out.push_back(static_cast<unsigned char>(acc & 0xFF));
      acc >>= 8;
      bits -= 8;
    }
  }
  if (bits > 0) out.push_back(static_cast<unsigned char>(acc & 0xFF));
  return out;
}

/// In a child process: limits the address space to what the process uses
/// now and `spare` bytes more, and checks that a block of `too_large`
/// bytes can then not be had. Returns false when either fails.
inline bool LimitAddressSpace(std::size_t spare, std::size_t too_large) {
  long pages = 0;
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return false;
  const bool read = std::fscanf(statm, "%ld", &pages) == 1;
  std::fclose(statm);
  if (!read) return false;
  rlimit limit{};
  limit.rlim_cur = limit.rlim_max =
      static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + spare;
  if (setrlimit(RLIMIT_AS, &limit) != 0) return false;
  void* block = std::malloc(too_large);
  std::free(block);
  return block == nullptr;
}

inline bool HaveTool(const char* name) {
  std::string cmd = std::string("command -v ") + name + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

/// Runs `command` with `in` as its standard input file and `out` as its
/// standard output file; returns what std::system returns.
inline int RunTool(const std::string& command, const std::string& in,
                   const std::string& out) {
  std::string cmd = command + " < '" + in + "' > '" + out + "' 2>/dev/null";
  return std::system(cmd.c_str());
}

}  // namespace arrtest

#endif  // KORVID_ARRLIB_ARRLIB_TEST_UTIL_H_
