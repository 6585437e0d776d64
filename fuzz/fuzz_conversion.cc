// Fuzz target: a whole conversion of an arbitrary command file.
//
// The input is the command file. Runs happen in a private working directory
// that holds a few files for IF, GI and GR to find (inc.hgl, data.txt and the
// array files of tests/fixtures/arr); commands may only name plain files
// there (fuzz/conversion_run.h has the settings, shared with the replays).
// Each run starts from a folder holding only those files, whatever the runs
// before it wrote (OF may even have overwritten them), so that every finding
// replays; src/driver/fuzz_regression_test.cc replays the saved findings.
// A start file that is still as it was written (same inode, size and time
// of its last change) stays; everything else goes, and what is missing is
// written again.
//
// Allocations above 64 MB fail here as if memory had run out: fields and
// arrays of that size cost seconds under AddressSanitizer, and their failure
// paths are worth reaching too.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// A file every run starts with, and what it was like when last written.
struct StartFile {
  std::string name;
  std::string text;
  struct stat written = {};
  bool present = false;
};

std::vector<StartFile>& start_files() {
  static std::vector<StartFile> files;
  return files;
}

bool unchanged(const struct stat& now, const struct stat& then) {
  return S_ISREG(now.st_mode) && now.st_ino == then.st_ino && now.st_size == then.st_size &&
         now.st_mtim.tv_sec == then.st_mtim.tv_sec &&
         now.st_mtim.tv_nsec == then.st_mtim.tv_nsec &&
         now.st_ctim.tv_sec == then.st_ctim.tv_sec &&
         now.st_ctim.tv_nsec == then.st_ctim.tv_nsec;
}

// Leaves the folder holding the start files alone.
void prepare_folder() {
  auto& files = start_files();
  for (StartFile& file : files) file.present = false;
  std::vector<std::string> others;
  DIR* dir = opendir(".");
  if (dir == nullptr) std::abort();
  while (const dirent* entry = readdir(dir)) {
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    StartFile* start = nullptr;
    for (StartFile& file : files)
      if (file.name == name) start = &file;
    struct stat now;
    if (start != nullptr && lstat(name, &now) == 0 && unchanged(now, start->written))
      start->present = true;
    else
      others.emplace_back(name);
  }
  closedir(dir);
  for (const std::string& name : others) std::filesystem::remove_all(name);
  for (StartFile& file : files) {
    if (file.present) continue;
    write_file(file.name.c_str(), file.text);
    if (lstat(file.name.c_str(), &file.written) != 0) std::abort();
  }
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
    files.push_back(StartFile{name, read_fixture(name)});
  files.push_back(StartFile{"inc.hgl", "PU1,1;PD2,2;$$k=3\003"});
  files.push_back(StartFile{"data.txt", "+1\nkey\n1 2 3\n4 5 6\n7 8 9\n"});
  // Console messages are not what this target checks.
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  prepare_folder();
  write_file("in.hgl", std::string(reinterpret_cast<const char*>(data), size));
  RunContext ctx;
  conversion_run::Run(ctx);
  return 0;
}
