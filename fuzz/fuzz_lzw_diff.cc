// Fuzz target: the .Z decoder against the real compress tool.
//
// The first input byte chooses the largest code width (10 to 16 bits), the
// rest is the data. compress(1) packs the data, our decoder unpacks the
// stream, and the bytes must equal both the data and what uncompress makes
// of the same stream. The tools run in a private working directory.
//
// Uncompressing is "compress -d": Debian's "uncompress" command is a gzip
// script. Width 9 is left out: longer streams that compress -b9 writes come
// back corrupt from compress -d and gzip -d alike (and from our decoder, which
// widens the codes at the same point they do).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "arrlib/arrlib_internal.h"

namespace {

using Bytes = std::vector<unsigned char>;

void write_file(const char* name, const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(name, "wb");
  if (!f) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
}

Bytes read_file(const char* name) {
  Bytes out;
  std::FILE* f = std::fopen(name, "rb");
  if (!f) std::abort();
  unsigned char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0)
    out.insert(out.end(), buffer, buffer + got);
  std::fclose(f);
  return out;
}

// Runs compress with `args`, reading `in` and writing `out`, without a shell;
// compress exits with 2 when its output is not smaller than its input.
void run_compress(const char* arg1, const char* arg2, const char* in, const char* out) {
  posix_spawn_file_actions_t files;
  if (posix_spawn_file_actions_init(&files) != 0 ||
      posix_spawn_file_actions_addopen(&files, 0, in, O_RDONLY, 0) != 0 ||
      posix_spawn_file_actions_addopen(&files, 1, out, O_WRONLY | O_CREAT | O_TRUNC,
                                       0644) != 0)
    std::abort();
  char name[] = "compress";
  char* argv[] = {name, const_cast<char*>(arg1), const_cast<char*>(arg2), nullptr};
  pid_t pid = 0;
  int status = 0;
  if (posix_spawnp(&pid, name, &files, nullptr, argv, environ) != 0) std::abort();
  // libFuzzer's timer signal interrupts the wait.
  pid_t waited = 0;
  do {
    waited = waitpid(pid, &status, 0);
  } while (waited == -1 && errno == EINTR);
  if (waited != pid || !WIFEXITED(status) ||
      (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 2)) {
    std::fprintf(stderr, "compress %s %s failed (%d)\n", arg1, arg2, status);
    std::abort();
  }
  posix_spawn_file_actions_destroy(&files);
}

[[noreturn]] void mismatch(const char* what, std::size_t expected, std::size_t got) {
  std::fprintf(stderr, "MISMATCH %s: expected %zu bytes, got %zu\n", what, expected, got);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A private folder under TMPDIR (tests/fuzz.sh removes its TMPDIR).
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
                    "/korvid_fuzz_lzw_XXXXXX";
  if (!mkdtemp(dir.data()) || chdir(dir.c_str()) != 0) std::abort();
  if (std::system("compress -V >/dev/null 2>&1 </dev/null") != 0) {
    std::fprintf(stderr, "compress (package ncompress) not found\n");
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int bits = 10 + data[0] % 7;
  const Bytes plain(data + 1, data + size);
  write_file("plain", plain.data(), plain.size());
  const std::string width = "-b" + std::to_string(bits);
  run_compress("-c", width.c_str(), "plain", "plain.Z");
  run_compress("-d", "-c", "plain.Z", "back");
  const Bytes stream = read_file("plain.Z");
  const Bytes back = read_file("back");
  if (back != plain) mismatch("uncompress", plain.size(), back.size());

  // The reader refuses arrays larger than this bound before decoding them.
  if (LzwMaxOutput(static_cast<long long>(stream.size())) <
      static_cast<long long>(plain.size()))
    mismatch("LzwMaxOutput", plain.size(), stream.size());

  // Whole stream at once, with room for one byte too many.
  LzwState* s = LzwCreate();
  if (s == nullptr) std::abort();
  Bytes out(plain.size() + 1);
  s->next_in = stream.data();
  s->avail_in = stream.size();
  s->next_out = out.data();
  s->avail_out = out.size();
  const LzwResult result = LzwInflate(s, /*final=*/true);
  out.resize(static_cast<std::size_t>(s->total_out));
  LzwFree(s);
  if (result != LzwResult::kEnd || out != plain)
    mismatch("LzwInflate", plain.size(), out.size());

  // As the array reader decodes: from the file, into a block of exact size.
  std::FILE* f = std::fopen("plain.Z", "rb");
  if (f == nullptr) std::abort();
  Bytes block(plain.size());
  const int n = LzwDecode(f, static_cast<long long>(stream.size()), block.data(),
                          static_cast<long long>(block.size()));
  std::fclose(f);
  if (n < 0 || static_cast<std::size_t>(n) != plain.size() || block != plain)
    mismatch("LzwDecode", plain.size(), n < 0 ? 0 : static_cast<std::size_t>(n));
  return 0;
}
