// Inputs that once made the array-file fuzz target fail, replayed through the
// target's own input reader in a private folder. A broken invariant traps;
// the sanitizer build reports what the fuzzer reported.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/arrfile_input.h"

namespace {

namespace fs = std::filesystem;

TEST(ArrFileReplay, EveryFindingReadsCleanly) {
  const fs::path dir =
      fs::path(KORVID_SOURCE_DIR) / "tests" / "fuzz-regressions" / "fuzz_arrfile";
  std::vector<fs::path> inputs;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.is_regular_file()) inputs.push_back(entry.path());
  std::sort(inputs.begin(), inputs.end());
  ASSERT_FALSE(inputs.empty());

  std::string work = (fs::temp_directory_path() / "korvid_arr_replay_XXXXXX").string();
  ASSERT_NE(mkdtemp(work.data()), nullptr);
  testing::internal::CaptureStdout();  // the library's error log
  for (const fs::path& input : inputs) {
    SCOPED_TRACE(input.filename().string());
    std::ifstream in(input, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    const std::string file = work + "/in.arr";
    arrfile_input::Run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                       file.c_str());
  }
  testing::internal::GetCapturedStdout();
  fs::remove_all(work);
}

}  // namespace
