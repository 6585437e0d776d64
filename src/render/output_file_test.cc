// Output streams: renamed over their name when whole, an earlier file kept
// when anything failed, no temporary file left behind.
#include "render/output_file.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A fresh folder under /tmp for one test, emptied and removed when the test ends.
class Folder {
 public:
  Folder() {
    char tmpl[] = "/tmp/korvid_outfile_XXXXXX";
    // mkdtemp fills in the six X's of tmpl and creates the folder with mode 0700.
    if (mkdtemp(tmpl) != nullptr) path_ = tmpl;
  }
  ~Folder() {
    // Names includes hidden files, so a leftover temporary is also removed; rmdir would otherwise
    // find the folder not empty.
    for (const std::string& name : Names()) std::remove((path_ + "/" + name).c_str());
    rmdir(path_.c_str());
  }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  // Every entry but "." and "..", temporary files included.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    if (DIR* dir = opendir(path_.c_str())) {
      // readdir gives no particular order, which is why the tests compare Names() with a vector
      // only when exactly one entry is expected.
      while (dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
      }
      closedir(dir);
    }
    return names;
  }

 private:
  std::string path_;
};

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  // A missing file gives an empty string.
  text << in.rdbuf();
  return text.str();
}

void Write(const std::string& path, const std::string& text) {
  // The temporary ofstream flushes and closes at the end of this statement, so the file is
  // complete before the next line runs.
  std::ofstream(path, std::ios::binary) << text;
}

TEST(OutputFile, WholeFileReplacesTheEarlierOne) {
  Folder dir;
  Write(dir / "o.ps", "earlier");
  // 0640 differs from what a usual umask gives, so the check at 442 shows the mode was taken from
  // the file being replaced.
  chmod((dir / "o.ps").c_str(), 0640);
  auto log = std::make_shared<OutputLog>();
  std::FILE* f = OpenOutputStream(log, dir / "o.ps");
  ASSERT_NE(f, nullptr);
  std::fputs("new ", f);
  // Until it is whole the name keeps the earlier file, and the new one
  // waits under a hidden name beside it.
  EXPECT_EQ(Read(dir / "o.ps"), "earlier");
  // Two entries: the earlier o.ps and the hidden temporary beside it.
  EXPECT_EQ(dir.Names().size(), 2u);
  EXPECT_EQ(OutputStreamName(f), dir / "o.ps");
  struct stat st {};
  // The name still points at the earlier file, so the mode is read from the temporary's
  // descriptor.
  ASSERT_EQ(fstat(OutputStreamFd(f), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  std::fputs("file", f);
  EXPECT_EQ(std::fclose(f), 0);
  EXPECT_EQ(Read(dir / "o.ps"), "new file");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"o.ps"});
  ASSERT_EQ(log->Entries().size(), 1u);
  EXPECT_TRUE(log->Entries()[0].whole);
  EXPECT_FALSE(log->AnyFailed());
}

TEST(OutputFile, NewFileTakesTheUsualMode) {
  Folder dir;
  // With umask 022 the new file should get 0666 & ~022 = 0644; the previous mask is put back after
  // the close.
  const mode_t mask = umask(022);
  auto log = std::make_shared<OutputLog>();
  std::FILE* f = OpenOutputStream(log, dir / "n.pdf");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  umask(mask);
  struct stat st {};
  ASSERT_EQ(stat((dir / "n.pdf").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST(OutputFile, FailureKeepsTheEarlierFile) {
  // A failure the writer notices itself, and a discarded run.
  for (const int error : {ENOMEM, ECANCELED}) {
    Folder dir;
    Write(dir / "o.pdf", "earlier");
    auto log = std::make_shared<OutputLog>();
    std::FILE* f = OpenOutputStream(log, dir / "o.pdf");
    ASSERT_NE(f, nullptr);
    std::fputs("half a page", f);
    // After either call the stream's error is set, so stream_write passes nothing more to the
    // file, including " and more".
    if (error == ECANCELED)
      DiscardOutputStreams(log.get());
    else
      FailOutputStream(f, error);
    std::fputs(" and more", f);
    // fclose fails because stream_close returns -1 whenever an error was recorded.
    EXPECT_NE(std::fclose(f), 0);
    EXPECT_EQ(Read(dir / "o.pdf"), "earlier");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"o.pdf"});
    ASSERT_EQ(log->Entries().size(), 1u);
    EXPECT_FALSE(log->Entries()[0].whole);
    EXPECT_EQ(log->Entries()[0].error, error);
    EXPECT_TRUE(log->AnyFailed());
  }
}

TEST(OutputFile, WriteErrorIsKeptWithItsReason) {
  // A device is written in place; /dev/full fails every write.
  auto log = std::make_shared<OutputLog>();
  // /dev/full exists and is not a regular file, so it is opened in place with no temporary.
  std::FILE* f = OpenOutputStream(log, "/dev/full");
  ASSERT_NE(f, nullptr);
  std::string block(1 << 20, 'x');
  std::fwrite(block.data(), 1, block.size(), f);
  EXPECT_NE(std::fclose(f), 0);
  ASSERT_EQ(log->Entries().size(), 1u);
  // Only the first failure is kept, and every write to /dev/full fails with ENOSPC.
  EXPECT_EQ(log->Entries()[0].error, ENOSPC);
  EXPECT_EQ(OutputErrorText(ENOSPC), "kein Platz mehr frei");
}

TEST(OutputFile, StandardOutputStreamReportsAClosedPipe) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  // With SIGPIPE ignored, a write to a pipe without a reader fails with EPIPE instead of ending
  // the test process.
  void (*old)(int) = std::signal(SIGPIPE, SIG_IGN);
  auto log = std::make_shared<OutputLog>();
  std::FILE* f = OpenOutputStreamFd(log, fds[1], "-");
  ASSERT_NE(f, nullptr);
  std::fputs("%!PS", f);
  EXPECT_NE(std::fclose(f), 0);
  std::signal(SIGPIPE, old);
  ASSERT_EQ(log->Entries().size(), 1u);
  EXPECT_TRUE(log->Entries()[0].toStdout);
  EXPECT_EQ(log->Entries()[0].error, EPIPE);
}

TEST(OutputFile, NamesThatCannotBeOpened) {
  Folder dir;
  auto log = std::make_shared<OutputLog>();
  mkdir((dir / "sub").c_str(), 0755);
  errno = 0;
  EXPECT_EQ(OpenOutputStream(log, dir / "sub"), nullptr);
  EXPECT_EQ(errno, EISDIR);
  // The folder is missing, so mkstemp fails with ENOENT; that is neither EACCES nor EPERM, so
  // there is no in-place attempt and nothing is logged.
  EXPECT_EQ(OpenOutputStream(log, dir / "none/o.ps"), nullptr);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_TRUE(log->Entries().empty());
  rmdir((dir / "sub").c_str());
}

}  // namespace
