// A FILE that closes itself: the one closer every reader of named files uses.
#ifndef KORVID_CONTEXT_FILE_PTR_H_
#define KORVID_CONTEXT_FILE_PTR_H_

#include <cstdio>
#include <memory>

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

#endif  // KORVID_CONTEXT_FILE_PTR_H_
