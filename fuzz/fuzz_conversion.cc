// Fuzz target: a whole conversion of an arbitrary command file.
//
// The input is the command file. Runs happen in a private working directory
// that holds a few files for IF, GI and GR to find (inc.hgl, data.txt and the
// array files of tests/fixtures/arr); commands may only name plain files
// there (fuzz/conversion_run.h has the settings, shared with the replays).
// Each run starts from a folder holding only those files, whatever the runs
// before it wrote (OF may even have overwritten them), so that every finding
// replays; src/driver/fuzz_regression_test.cc replays the saved findings.
//
// Allocations above 64 MB fail here as if memory had run out: fields and
// arrays of that size cost seconds under AddressSanitizer, and their failure
// paths are worth reaching too.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/conversion_run.h"

namespace {

void write_file(const char* name, const std::string& text) {
  std::FILE* f = std::fopen(name, "wb");
  if (!f) std::abort();
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

std::string read_fixture(const char* name) {
  std::ifstream in(std::string(KORVID_SOURCE_DIR) + "/tests/fixtures/arr/" + name,
                   std::ios::binary);
  if (!in) std::abort();
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The files every run starts with: name and contents, set up once.
std::vector<std::pair<std::string, std::string>>& start_files() {
  static std::vector<std::pair<std::string, std::string>> files;
  return files;
}

}  // namespace

extern "C" const char* __asan_default_options() {
  return "allocator_may_return_null=1:max_allocation_size_mb=64";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A private folder under TMPDIR (tests/fuzz.sh removes its TMPDIR).
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
                    "/korvid_fuzz_XXXXXX";
  if (!mkdtemp(dir.data()) || chdir(dir.c_str()) != 0) std::abort();
  auto& files = start_files();
  for (const char* name : {"le2.arr", "be.arr", "lzw.arr"})
    files.emplace_back(name, read_fixture(name));
  files.emplace_back("inc.hgl", "PU1,1;PD2,2;$$k=3\003");
  files.emplace_back("data.txt", "+1\nkey\n1 2 3\n4 5 6\n7 8 9\n");
  // Console messages are not what this target checks.
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::filesystem::path> left;
  for (const auto& entry : std::filesystem::directory_iterator("."))
    left.push_back(entry.path());
  for (const auto& path : left) std::filesystem::remove_all(path);
  for (const auto& [name, text] : start_files()) write_file(name.c_str(), text);
  write_file("in.hgl", std::string(reinterpret_cast<const char*>(data), size));
  RunContext ctx;
  conversion_run::Run(ctx);
  return 0;
}
