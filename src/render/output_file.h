// Output files that are replaced whole or not at all.
//
// OpenOutputStream gives a stdio stream that writes into a temporary file in
// the folder of the final name. Whoever closes the stream with fclose
// (the PostScript writer, a canvas, anyone) finishes it: when every write,
// the flush and the close succeeded, the temporary file is renamed over the
// final name; otherwise it is removed and a file of that name from an
// earlier run stays as it was. The first failure is kept with its errno in
// the OutputLog the stream was opened with, for the driver to say.
//
// A canvas that notices a failure of its own (an encoder, memory) while
// writing calls FailOutputStream on its stream: the file then fails too.
// Any stdio-based writer plugs in by writing to the stream it is given and
// closing it with fclose; nothing else is needed.
//
// On SIGINT, SIGTERM and SIGHUP the temporary files in progress are removed
// (InstallOutputSignalHandlers); the list they are kept in is safe to read
// from a signal handler.
#ifndef KORVID_RENDER_OUTPUT_FILE_H_
#define KORVID_RENDER_OUTPUT_FILE_H_

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

/// What became of every output opened through one log, in the order opened.
class OutputLog {
 public:
  struct Entry {
    std::string name;   ///< the final name ("-" style names for standard output)
    bool done = false;  ///< closed
    bool whole = false; ///< closed, every write succeeded, in place under its name
    int error = 0;      ///< the first errno, when it failed
    bool toStdout = false;
  };
  const std::vector<Entry>& Entries() const { return entries_; }
  /// True when any output opened through the log failed.
  bool AnyFailed() const;
  /// Forgets every entry (the driver has said them).
  void Clear() { entries_.clear(); }

  /// For the streams: a new entry, its index.
  std::size_t Add(const std::string& name, bool toStdout);
  Entry& At(std::size_t index) { return entries_[index]; }

 private:
  std::vector<Entry> entries_;
};

/// Opens `name` for writing through a temporary file beside it. A name that
/// exists and is no regular file (a device, a FIFO) is written in place.
/// nullptr when nothing can be opened (errno says why; no entry is logged).
std::FILE* OpenOutputStream(const std::shared_ptr<OutputLog>& log, const std::string& name);
/// A stream onto an open descriptor (standard output), written in place
/// under `name`; the descriptor is closed with the stream.
std::FILE* OpenOutputStreamFd(const std::shared_ptr<OutputLog>& log, int fd,
                              const std::string& name);
/// Marks a stream from OpenOutputStream as failed with `error` (an errno);
/// the first failure counts. Other streams are left alone.
void FailOutputStream(std::FILE* stream, int error);
/// Every stream of `log` still open fails without a message (ECANCELED):
/// when it is closed its temporary file goes and nothing is replaced.
void DiscardOutputStreams(const OutputLog* log);
/// The descriptor that a stream from OpenOutputStream writes to (fileno
/// of other streams); -1 for none.
int OutputStreamFd(std::FILE* stream);
/// The final name of a stream from OpenOutputStream; empty for others.
std::string OutputStreamName(std::FILE* stream);
/// The reason for an errno in the console's words.
std::string OutputErrorText(int error);
/// Removes the temporary files in progress when SIGINT, SIGTERM or SIGHUP
/// arrives, then ends the process by that signal; a write beyond the file
/// size limit or into a closed pipe fails with an error instead of ending it.
void InstallOutputSignalHandlers();

#endif  // KORVID_RENDER_OUTPUT_FILE_H_
