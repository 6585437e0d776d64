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
//
// Starting compress costs about a millisecond, more than all the rest an
// input needs, so inputs are checked in batches: the target keeps each
// input, and when 256 of them (or 4 MB) have come, and at the end of the
// run, one compress run per code width packs the data of all of them at
// once, one more unpacks all the streams, and every input then gets the
// checks above. An input that fails is written to the artifact folder
// (-artifact_prefix) as mismatch-<hash>, and the message names it, since
// the fuzzer's own crash file is the input that closed the batch. Given
// input files instead of a corpus folder, the target checks each input at
// once. The inputs are kept in memory taken once: memory taken for an
// input and not given back would have libFuzzer look for a leak after
// every input.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "arrlib/arrlib_internal.h"

namespace {

using Bytes = std::vector<unsigned char>;

constexpr std::size_t kBatchInputs = 256;
constexpr std::size_t kBatchBytes = std::size_t{4} << 20;

// A whole input, the width byte first.
struct Input {
  const unsigned char* data;
  std::size_t size;
};

struct Run {
  unsigned char* store = nullptr;  // the batch's inputs, one after the other
  std::size_t used = 0;
  Input batch[kBatchInputs] = {};
  std::size_t count = 0;
  std::size_t batch_inputs = kBatchInputs;
  std::string artifacts;  // where a failing input goes, as -artifact_prefix says
};

Run& run() {
  static Run r;
  return r;
}

void write_file(const std::string& name, const unsigned char* data, std::size_t size) {
  std::FILE* f = std::fopen(name.c_str(), "wb");
  if (!f) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
}

Bytes read_file(const std::string& name) {
  Bytes out;
  std::FILE* f = std::fopen(name.c_str(), "rb");
  if (!f) std::abort();
  unsigned char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0)
    out.insert(out.end(), buffer, buffer + got);
  std::fclose(f);
  return out;
}

// Runs compress with `args` on files of the working directory, without a
// shell; compress exits with 2 when an output is not smaller than its
// input (-f writes it all the same).
void run_compress(const std::vector<std::string>& args) {
  posix_spawn_file_actions_t files;
  if (posix_spawn_file_actions_init(&files) != 0 ||
      posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0) != 0 ||
      posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0) != 0)
    std::abort();
  char name[] = "compress";
  std::vector<char*> argv = {name};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  int status = 0;
  if (posix_spawnp(&pid, name, &files, nullptr, argv.data(), environ) != 0) std::abort();
  // libFuzzer's timer signal interrupts the wait.
  pid_t waited = 0;
  do {
    waited = waitpid(pid, &status, 0);
  } while (waited == -1 && errno == EINTR);
  if (waited != pid || !WIFEXITED(status) ||
      (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 2)) {
    std::fprintf(stderr, "compress %s ... failed (%d)\n", args[0].c_str(), status);
    std::abort();
  }
  posix_spawn_file_actions_destroy(&files);
}

// Saves the input that failed and stops the run.
[[noreturn]] void mismatch(const Input& input, const char* what, std::size_t expected,
                           std::size_t got) {
  std::uint64_t hash = 1469598103934665603u;  // FNV-1a
  for (std::size_t i = 0; i < input.size; ++i) hash = (hash ^ input.data[i]) * 1099511628211u;
  char name[40];
  std::snprintf(name, sizeof name, "mismatch-%016llx", static_cast<unsigned long long>(hash));
  const std::string path = run().artifacts + name;
  write_file(path, input.data, input.size);
  std::fprintf(stderr, "MISMATCH %s: expected %zu bytes, got %zu; the input is %s\n", what,
               expected, got, path.c_str());
  std::abort();
}

LzwState* decoder() {
  static LzwState* const state = LzwCreate();
  if (state == nullptr) std::abort();
  return state;
}

// The checks of one input, its stream made by compress and unpacked again.
void check(const Input& input, const Bytes& stream, const Bytes& back) {
  const Bytes plain(input.data + 1, input.data + input.size);
  if (back != plain) mismatch(input, "uncompress", plain.size(), back.size());

  // The reader refuses arrays larger than this bound before decoding them.
  if (LzwMaxOutput(static_cast<long long>(stream.size())) <
      static_cast<long long>(plain.size()))
    mismatch(input, "LzwMaxOutput", plain.size(), stream.size());

  // Whole stream at once, with room for one byte too many.
  LzwState* s = decoder();
  LzwReset(s);
  Bytes out(plain.size() + 1);
  s->next_in = stream.data();
  s->avail_in = stream.size();
  s->next_out = out.data();
  s->avail_out = out.size();
  const LzwResult result = LzwInflate(s, /*final=*/true);
  out.resize(static_cast<std::size_t>(s->total_out));
  if (result != LzwResult::kEnd || out != plain)
    mismatch(input, "LzwInflate", plain.size(), out.size());

  // As the array reader decodes: from the file, into a block of exact size.
  std::FILE* f = fmemopen(const_cast<unsigned char*>(stream.data()), stream.size(), "rb");
  if (f == nullptr) std::abort();
  Bytes block(plain.size());
  const int n = LzwDecode(f, static_cast<long long>(stream.size()), block.data(),
                          static_cast<long long>(block.size()));
  std::fclose(f);
  if (n < 0 || static_cast<std::size_t>(n) != plain.size() || block != plain)
    mismatch(input, "LzwDecode", plain.size(), n < 0 ? 0 : static_cast<std::size_t>(n));
}

// Packs, unpacks and checks `count` inputs.
void check_inputs(const Input* inputs, std::size_t count) {
  if (count == 0) return;
  std::vector<std::string> names(count);
  std::vector<std::string> packs[7];  // per width: -f, -b<width>, data files
  for (std::size_t k = 0; k < count; ++k) {
    names[k] = "d" + std::to_string(k);
    write_file(names[k], inputs[k].data + 1, inputs[k].size - 1);
    const int width = inputs[k].data[0] % 7;
    std::vector<std::string>& pack = packs[width];
    if (pack.empty()) pack = {"-f", "-b" + std::to_string(10 + width)};
    pack.push_back(names[k]);
  }
  for (const std::vector<std::string>& pack : packs)
    if (!pack.empty()) run_compress(pack);
  std::vector<Bytes> streams(count);
  std::vector<std::string> unpack = {"-d", "-f"};
  for (std::size_t k = 0; k < count; ++k) {
    streams[k] = read_file(names[k] + ".Z");
    unpack.push_back(names[k] + ".Z");
  }
  run_compress(unpack);
  for (std::size_t k = 0; k < count; ++k) {
    const Bytes back = read_file(names[k]);
    if (std::remove(names[k].c_str()) != 0) std::abort();
    check(inputs[k], streams[k], back);
  }
}

void check_batch() {
  Run& r = run();
  const std::size_t count = r.count;
  r.count = 0;
  r.used = 0;
  check_inputs(r.batch, count);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  Run& r = run();
  char cwd[4096];
  if (getcwd(cwd, sizeof cwd) == nullptr) std::abort();
  r.artifacts = std::string(cwd) + "/";
  for (int i = 1; i < *argc; ++i) {
    const char* arg = (*argv)[i];
    static const char kPrefix[] = "-artifact_prefix=";
    struct stat st;
    if (std::strncmp(arg, kPrefix, sizeof kPrefix - 1) == 0) {
      const std::string prefix = arg + sizeof kPrefix - 1;
      r.artifacts = prefix[0] == '/' ? prefix : std::string(cwd) + "/" + prefix;
    } else if (arg[0] != '-' && stat(arg, &st) == 0 && S_ISREG(st.st_mode)) {
      r.batch_inputs = 1;  // inputs given one by one: check each at once
    }
  }
  // A private folder under TMPDIR (tests/fuzz.sh removes its TMPDIR).
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
                    "/korvid_fuzz_lzw_XXXXXX";
  if (!mkdtemp(dir.data()) || chdir(dir.c_str()) != 0) std::abort();
  if (std::system("compress -V >/dev/null 2>&1 </dev/null") != 0) {
    std::fprintf(stderr, "compress (package ncompress) not found\n");
    std::abort();
  }
  r.store = new unsigned char[kBatchBytes];
  // The inputs of the last batch are checked when the run ends.
  std::atexit(check_batch);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  Run& r = run();
  if (size > kBatchBytes - r.used) check_batch();
  if (size > kBatchBytes) {  // larger than the store: on its own, at once
    const Input input = {data, size};
    check_inputs(&input, 1);
    return 0;
  }
  std::memcpy(r.store + r.used, data, size);
  r.batch[r.count++] = Input{r.store + r.used, size};
  r.used += size;
  if (r.count >= r.batch_inputs) check_batch();
  return 0;
}
