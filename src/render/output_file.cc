// Output streams written under a temporary name and renamed when whole.
#include "render/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {

// The temporary files in progress, readable from a signal handler: a slot
// is filled before it is marked used, and marked free after its file was
// renamed or removed.
constexpr int kSlots = 64;
struct Slot {
  volatile std::sig_atomic_t used;
  char path[PATH_MAX];
};
Slot g_slots[kSlots];

int take_slot(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < kSlots; ++i) {
    if (g_slots[i].used) continue;
    std::memcpy(g_slots[i].path, path.c_str(), path.size() + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    g_slots[i].used = 1;
    return i;
  }
  return -1;
}

void free_slot(int slot) {
  if (slot >= 0) g_slots[slot].used = 0;
}

void remove_temporaries(int sig) {
  for (Slot& slot : g_slots)
    if (slot.used) unlink(slot.path);
  // SA_RESETHAND restored the default action: the signal ends the process
  // as soon as the handler returns, with the status a shell expects.
  raise(sig);
}

struct Stream {
  int fd = -1;
  std::string temp;  // empty: written in place
  int slot = -1;
  int error = 0;
  std::shared_ptr<OutputLog> log;
  std::size_t entry = 0;
  std::FILE* file = nullptr;
};

// Open streams, for FailOutputStream and OutputStreamFd.
std::vector<Stream*>& open_streams() {
  static std::vector<Stream*> streams;
  return streams;
}

Stream* find(std::FILE* file) {
  if (file == nullptr) return nullptr;
  for (Stream* s : open_streams())
    if (s->file == file) return s;
  return nullptr;
}

// After the first failure nothing more reaches the file, and stdio is told
// that all went well so that no writer retries: the stream's own record is
// what counts.
ssize_t stream_write(void* cookie, const char* data, std::size_t size) {
  auto* s = static_cast<Stream*>(cookie);
  for (std::size_t done = 0; s->error == 0 && done < size;) {
    const ssize_t n = write(s->fd, data + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      s->error = errno;
    } else if (n == 0) {
      s->error = EIO;
    } else {
      done += static_cast<std::size_t>(n);
    }
  }
  return static_cast<ssize_t>(size);
}

int stream_seek(void* cookie, off64_t* position, int whence) {
  auto* s = static_cast<Stream*>(cookie);
  const off64_t at = lseek64(s->fd, *position, whence);
  if (at < 0) return -1;
  *position = at;
  return 0;
}

int stream_close(void* cookie) {
  auto* s = static_cast<Stream*>(cookie);
  if (close(s->fd) != 0 && s->error == 0 && errno != EINTR) s->error = errno;
  if (!s->temp.empty()) {
    OutputLog::Entry& entry = s->log->At(s->entry);
    if (s->error == 0 && std::rename(s->temp.c_str(), entry.name.c_str()) != 0) s->error = errno;
    if (s->error != 0) unlink(s->temp.c_str());
    free_slot(s->slot);
  }
  OutputLog::Entry& entry = s->log->At(s->entry);
  entry.done = true;
  entry.whole = s->error == 0;
  entry.error = s->error;
  std::vector<Stream*>& streams = open_streams();
  for (std::size_t i = 0; i < streams.size(); ++i) {
    if (streams[i] == s) {
      streams.erase(streams.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
  const int error = s->error;
  delete s;
  return error == 0 ? 0 : -1;
}

std::FILE* wrap(std::unique_ptr<Stream> s, const std::shared_ptr<OutputLog>& log,
                const std::string& name, bool toStdout) {
  s->log = log;
  const cookie_io_functions_t io{nullptr, stream_write, stream_seek, stream_close};
  open_streams().reserve(open_streams().size() + 1);
  std::FILE* file = fopencookie(s.get(), "wb", io);
  if (file == nullptr) {
    const int error = errno;
    close(s->fd);
    if (!s->temp.empty()) unlink(s->temp.c_str());
    free_slot(s->slot);
    errno = error;
    return nullptr;
  }
  s->entry = log->Add(name, toStdout);
  s->file = file;
  open_streams().push_back(s.release());
  return file;
}

// The temporary name: hidden, beside the final one, so that the rename stays
// within one file system.
std::string temp_pattern(const std::string& name) {
  const std::size_t cut = name.rfind('/');
  const std::string dir = cut == std::string::npos ? std::string() : name.substr(0, cut + 1);
  std::string base = cut == std::string::npos ? name : name.substr(cut + 1);
  if (base.size() > 200) base.resize(200);
  return dir + "." + base + ".korvid-XXXXXX";
}

}  // namespace

bool OutputLog::AnyFailed() const {
  for (const Entry& e : entries_)
    if (e.done && !e.whole) return true;
  return false;
}

std::size_t OutputLog::Add(const std::string& name, bool toStdout) {
  Entry entry;
  entry.name = name;
  entry.toStdout = toStdout;
  entries_.push_back(entry);
  return entries_.size() - 1;
}

std::FILE* OpenOutputStream(const std::shared_ptr<OutputLog>& log, const std::string& name) {
  if (log == nullptr || name.empty()) {
    errno = ENOENT;
    return nullptr;
  }
  auto s = std::make_unique<Stream>();
  struct stat st {};
  const bool exists = stat(name.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return nullptr;
  }
  // Devices and FIFOs cannot be replaced: they are written as they are.
  bool inPlace = exists && !S_ISREG(st.st_mode);
  if (!inPlace) {
    std::string temp = temp_pattern(name);
    s->fd = mkstemp(temp.data());
    if (s->fd >= 0) {
      s->slot = take_slot(temp);
      s->temp = temp;
      if (s->slot < 0) {
        // No room to remember it for a signal: such a file is not opened.
        close(s->fd);
        unlink(temp.c_str());
        errno = EMFILE;
        return nullptr;
      }
      // The mode a new file gets, or the one the file it replaces had.
      mode_t mode = 0;
      if (exists) {
        mode = st.st_mode & 07777;
      } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
      }
      (void)fchmod(s->fd, mode);
    } else if (errno == EACCES || errno == EPERM) {
      // A folder that takes no new file may still hold a writable one.
      inPlace = true;
    } else {
      return nullptr;
    }
  }
  if (inPlace) {
    s->fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (s->fd < 0) return nullptr;
  }
  return wrap(std::move(s), log, name, false);
}

std::FILE* OpenOutputStreamFd(const std::shared_ptr<OutputLog>& log, int fd,
                              const std::string& name) {
  if (log == nullptr || fd < 0) {
    errno = EBADF;
    return nullptr;
  }
  auto s = std::make_unique<Stream>();
  s->fd = fd;
  return wrap(std::move(s), log, name, true);
}

void FailOutputStream(std::FILE* stream, int error) {
  Stream* s = find(stream);
  if (s != nullptr && s->error == 0) s->error = error != 0 ? error : EIO;
}

void DiscardOutputStreams(const OutputLog* log) {
  for (Stream* s : open_streams())
    if (s->log.get() == log) s->error = ECANCELED;
}

int OutputStreamFd(std::FILE* stream) {
  if (stream == nullptr) return -1;
  if (Stream* s = find(stream)) return s->fd;
  return fileno(stream);
}

std::string OutputStreamName(std::FILE* stream) {
  if (Stream* s = find(stream)) return s->log->At(s->entry).name;
  return "";
}

std::string OutputErrorText(int error) {
  switch (error) {
    case ENOSPC: return "kein Platz mehr frei";
    case EDQUOT: return "Kontingent aufgebraucht";
    case EFBIG: return "Dateigrenze erreicht (ulimit -f)";
    case EPIPE: return "der Leser hat die Leitung geschlossen";
    case EIO: return "Ein-/Ausgabefehler";
    case ENOMEM: return "nicht genug Speicher";
    case EACCES:
    case EPERM: return "keine Berechtigung";
    case EROFS: return "nur lesbares Dateisystem";
    case EISDIR: return "ist ein Ordner";
    case ENOENT: return "Ordner fehlt";
    case EBADF: return "nicht offen";
    default: break;
  }
  return std::string("Fehler ") + std::to_string(error) + " (" + std::strerror(error) + ")";
}

void InstallOutputSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = remove_temporaries;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old {};
    // A signal the caller ignores (nohup) stays ignored.
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(sig, &action, nullptr);
  }
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
}
