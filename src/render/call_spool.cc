// The spool of drawing calls: written and read here only, so its layout
// (an opcode byte, then the call's values as they lie in memory) need not
// outlive the run.
#include "render/call_spool.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// One byte leads every spooled call.
enum Op : unsigned char {
  // Opcodes number from zero in this order; each Put method writes one of these bytes and the
  // switch in Replay decodes the same names, so a byte always means the same call on both sides.
  kPoint,
  kClosePath,
  kStroke,
  kStrokeMoveTo,
  kOutlineBegin,
  kOutlineEnd,
  kFillRgb,
  kFillGrey,
  kFillEnd,
  kFillEndEvenOdd,
  kClipRect,
  kClipOff,
  kPenStyle,
  kLineWidth,
  kLineWidthDefault,
  kDash,
  kLineStyle,
  kRotate,
  kFont,
  kCharMove,
  kLabel,
  kRasterProcs,
  kRaster,
};

// Reads the spool back, from the temporary file first, then the buffer.
class SpoolReader {
 public:
  // Rewinding sets the read to the first spilled byte; the first Refill then loads a chunk of the
  // file, or the in-memory tail at once when nothing was spilled.
  SpoolReader(std::FILE* file, const std::vector<unsigned char>& tail) : file_(file), tail_(tail) {
    if (file_ != nullptr) std::rewind(file_);
    Refill();
  }

  // Copies `size` bytes across chunk boundaries: an 8-byte double with 3 bytes left in a chunk
  // takes those 3, refills, then takes 5 more. Returns false when the spool runs out first, which
  // Replay takes as the end.
  bool Get(void* out, std::size_t size) {
    auto* dst = static_cast<unsigned char*>(out);
    while (size > 0) {
      if (pos_ == end_ && !Refill()) return false;
      const std::size_t n = std::min(size, end_ - pos_);
      std::memcpy(dst, data_ + pos_, n);
      pos_ += n;
      dst += n;
      size -= n;
    }
    return true;
  }

  // Reads T as raw bytes, mirroring PutValue, so the value comes back exactly as it lay in memory
  // when it was written.
  template <typename T>
  bool Value(T& value) { return Get(&value, sizeof value); }

  // Text is a size_t length, then that many bytes with no terminator, as PutText writes it; a
  // length of zero reads nothing more.
  bool Text(std::string& text) {
    std::size_t n = 0;
    if (!Value(n)) return false;
    text.resize(n);
    return n == 0 || Get(&text[0], n);
  }

 private:
  // Loads the next run of bytes into data_ and end_: file chunks of kMemoryBytes until fread
  // returns 0, then the in-memory tail once, then nothing.
  bool Refill() {
    pos_ = 0;
    end_ = 0;
    if (file_ != nullptr) {
      // The chunk is allocated only on the first file read, so replaying a spool that never
      // spilled costs no extra memory.
      if (chunk_.empty()) chunk_.resize(CallSpool::kMemoryBytes);
      end_ = std::fread(chunk_.data(), 1, chunk_.size(), file_);
      data_ = chunk_.data();
      if (end_ > 0) return true;
      // Clearing the reader's copy stops further file reads; the spool's own handle stays open.
      file_ = nullptr;
    }
    if (!tailDone_) {
      tailDone_ = true;
      data_ = tail_.data();
      end_ = tail_.size();
      // An empty tail ends the read too; tailDone_ keeps the tail from being read twice.
      return end_ > 0;
    }
    return false;
  }

  std::FILE* file_;
  // A reference to the spool's buffer, which Replay leaves untouched while the reader lives.
  const std::vector<unsigned char>& tail_;
  std::vector<unsigned char> chunk_;
  const unsigned char* data_ = nullptr;
  std::size_t pos_ = 0, end_ = 0;
  bool tailDone_ = false;
};

}  // namespace

// The file was unlinked when made, so closing it frees its storage.
CallSpool::~CallSpool() {
  if (file_ != nullptr) std::fclose(file_);
}

// Empties memory and file and clears any failure, so the same spool can take the next page.
void CallSpool::Reset() {
  buffer_.clear();
  // Only a buffer grown past twice the bound is given back; one of ordinary size keeps its
  // capacity for the next page.
  if (buffer_.capacity() > kMemoryBytes * 2) buffer_.shrink_to_fit();
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  spilled_ = 0;
  failure_.clear();
}

// After a failure every put is dropped, so a failed spool stays empty until Reset.
void CallSpool::Put(const void* data, std::size_t size) {
  if (size == 0 || !failure_.empty()) return;
  const auto* bytes = static_cast<const unsigned char*>(data);
  buffer_.insert(buffer_.end(), bytes, bytes + size);
  // Once the buffer reaches the bound it all goes to the file: at 25 bytes a point, 4 MiB is
  // reached by the 167,773rd point.
  if (buffer_.size() >= kMemoryBytes) Spill();
}

// A null text is written as length zero and comes back from Replay as an empty string.
void CallSpool::PutText(const char* text) {
  const std::size_t n = text != nullptr ? std::strlen(text) : 0;
  PutValue(n);
  Put(text, n);
}

// The temporary file, made where TMPDIR says and unlinked at once, so that
// nothing of it outlives the run, however it ends.
std::FILE* CallSpool::OpenFile(std::string& folder) {
  const char* dir = std::getenv("TMPDIR");
  folder = dir != nullptr && *dir != '\0' ? dir : "/tmp";
  std::string name = folder + "/korvid-spool-XXXXXX";
  const int fd = mkstemp(&name[0]);
  if (fd < 0) return nullptr;
  // From here the file has no name; only the descriptor keeps its data.
  unlink(name.c_str());
  std::FILE* file = fdopen(fd, "w+b");
  // No FILE owns the descriptor when fdopen fails, so it is closed here.
  if (file == nullptr) close(fd);
  return file;
}

// Writes the whole buffer to the file and empties it, opening the file on first use.
void CallSpool::Spill() {
  std::string folder;
  if (file_ == nullptr) {
    file_ = OpenFile(folder);
    if (file_ == nullptr) {
      Fail("Seitenpuffer in " + folder + " nicht anlegbar (" + std::strerror(errno) + ")");
      return;
    }
  }
  // The bound is checked before writing, so the file never grows past kFileBytes.
  if (spilled_ + buffer_.size() > kFileBytes) {
    // kFileBytes >> 30 gives the bound in GiB: (8 << 30) >> 30 is 8.
    Fail("Seitenpuffer über " + std::to_string(kFileBytes >> 30) + " GiB");
    return;
  }
  // Flushing makes a write error show here, before the buffer is cleared and its bytes are gone.
  if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size() ||
      std::fflush(file_) != 0) {
    const char* dir = std::getenv("TMPDIR");
    Fail(std::string("Seitenpuffer in ") + (dir != nullptr && *dir != '\0' ? dir : "/tmp") +
         " nicht schreibbar (" + std::strerror(errno) + ")");
    return;
  }
  spilled_ += buffer_.size();
  buffer_.clear();
}

// After this, Put keeps nothing and Replay sends nothing until Reset.
void CallSpool::Fail(const std::string& why) {
  failure_ = why;
  // Nothing of the page is kept: a part of it would be drawn as if whole.
  buffer_.clear();
  buffer_.shrink_to_fit();
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  spilled_ = 0;
}

void CallSpool::Replay(PlotCanvas& out) {
  if (!failure_.empty()) return;
  // Bytes still held by stdio are flushed so the reader, which reads the same stream after
  // rewinding, sees them.
  if (file_ != nullptr) std::fflush(file_);
  SpoolReader in(file_, buffer_);
  unsigned char op = 0;
  // Each pass reads an opcode, then its values in the order the matching Put method wrote them; a
  // read that runs short ends the replay.
  while (in.Value(op)) {
    switch (op) {
      case kPoint: {
        int kind = 0, decimals = 0;
        double x = 0, y = 0;
        // PathOp travels as an int and is cast back here.
        if (!in.Value(kind) || !in.Value(x) || !in.Value(y) || !in.Value(decimals)) return;
        out.Point(static_cast<PathOp>(kind), x, y, decimals);
        break;
      }
      case kClosePath: out.ClosePath(); break;
      case kStroke: out.Stroke(); break;
      case kStrokeMoveTo: {
        double x = 0, y = 0;
        if (!in.Value(x) || !in.Value(y)) return;
        out.StrokeMoveTo(x, y);
        break;
      }
      case kOutlineBegin: out.OutlineBegin(); break;
      case kOutlineEnd: out.OutlineEnd(); break;
      case kFillRgb: {
        double r = 0, g = 0, b = 0;
        if (!in.Value(r) || !in.Value(g) || !in.Value(b)) return;
        out.FillBeginRgb(r, g, b);
        break;
      }
      case kFillGrey: {
        double grey = 0;
        if (!in.Value(grey)) return;
        out.FillBeginGrey(grey);
        break;
      }
      case kFillEnd: out.FillEnd(); break;
      case kFillEndEvenOdd: out.FillEndEvenOdd(); break;
      case kClipRect: {
        double v[4] = {};
        if (!in.Get(v, sizeof v)) return;
        out.ClipRect(v[0], v[1], v[2], v[3]);
        break;
      }
      case kClipOff: out.ClipOff(); break;
      case kPenStyle: {
        double v[4] = {};
        if (!in.Get(v, sizeof v)) return;
        out.PenStyle(v[0], v[1], v[2], v[3]);
        break;
      }
      case kLineWidth: {
        double w = 0;
        if (!in.Value(w)) return;
        out.LineWidth(w);
        break;
      }
      case kLineWidthDefault: out.LineWidthDefault(); break;
      case kDash: {
        int count = 0;
        bool bare = false;
        // The count comes before the flag and the lengths, as Dash writes them; a count of 0 reads
        // no lengths.
        if (!in.Value(count) || !in.Value(bare) || count < 0) return;
        std::vector<double> lengths(static_cast<std::size_t>(count));
        if (count > 0 && !in.Get(lengths.data(), lengths.size() * sizeof(double))) return;
        out.Dash(lengths.data(), count, bare);
        break;
      }
      case kLineStyle: {
        int cap = 0, join = 0;
        double limit = 0;
        if (!in.Value(cap) || !in.Value(join) || !in.Value(limit)) return;
        out.LineStyle(cap, join, limit);
        break;
      }
      case kRotate: {
        double x = 0, y = 0;
        int degrees = 0;
        if (!in.Value(x) || !in.Value(y) || !in.Value(degrees)) return;
        out.Rotate(x, y, degrees);
        break;
      }
      case kFont: {
        std::string name;
        double size = 0;
        if (!in.Text(name) || !in.Value(size)) return;
        out.Font(name.c_str(), size);
        break;
      }
      case kCharMove: {
        double dx = 0, dy = 0;
        if (!in.Value(dx) || !in.Value(dy)) return;
        out.CharMove(dx, dy);
        break;
      }
      case kLabel: {
        std::string text;
        LabelPlacement place;
        if (!in.Text(text) || !in.Value(place)) return;
        out.Label(text.c_str(), place);
        break;
      }
      case kRasterProcs: out.RasterProcs(); break;
      case kRaster: {
        CellRaster raster;
        // The struct arrives with its pointer cleared, followed by rows × rowBytes cell bytes: 3
        // rows of 2 bytes read 6. The pointer is set to a local vector that lives only through
        // out.Raster.
        if (!in.Value(raster) || raster.rows < 0 || raster.rowBytes < 0) return;
        std::vector<unsigned char> bits(static_cast<std::size_t>(raster.rows) *
                                        static_cast<std::size_t>(raster.rowBytes));
        if (!bits.empty() && !in.Get(bits.data(), bits.size())) return;
        raster.bits = bits.data();
        out.Raster(raster);
        break;
      }
      default:
        return;  // the spool is written here only: nothing else can come
    }
  }
}

// --- Calls kept ----------------------------------------------------------------

void CallSpool::Point(PathOp op, double x, double y, int decimals) {
  // A point takes 25 bytes: opcode, int kind, two doubles and int decimals.
  PutOp(kPoint);
  PutValue(static_cast<int>(op));
  PutValue(x);
  PutValue(y);
  PutValue(decimals);
}

void CallSpool::ClosePath() { PutOp(kClosePath); }
void CallSpool::Stroke() { PutOp(kStroke); }

void CallSpool::StrokeMoveTo(double x, double y) {
  PutOp(kStrokeMoveTo);
  PutValue(x);
  PutValue(y);
}

void CallSpool::OutlineBegin() { PutOp(kOutlineBegin); }
void CallSpool::OutlineEnd() { PutOp(kOutlineEnd); }

void CallSpool::FillBeginRgb(double r, double g, double b) {
  PutOp(kFillRgb);
  PutValue(r);
  PutValue(g);
  PutValue(b);
}

void CallSpool::FillBeginGrey(double grey) {
  PutOp(kFillGrey);
  PutValue(grey);
}

void CallSpool::FillEnd() { PutOp(kFillEnd); }
void CallSpool::FillEndEvenOdd() { PutOp(kFillEndEvenOdd); }

void CallSpool::ClipRect(double x1, double y1, double x2, double y2) {
  PutOp(kClipRect);
  // The four doubles go as one 32-byte block, which Replay reads back into one array.
  const double v[4] = {x1, y1, x2, y2};
  Put(v, sizeof v);
}

void CallSpool::ClipOff() { PutOp(kClipOff); }

void CallSpool::PenStyle(double r, double g, double b, double width) {
  PutOp(kPenStyle);
  const double v[4] = {r, g, b, width};
  Put(v, sizeof v);
}

void CallSpool::LineWidth(double width) {
  PutOp(kLineWidth);
  PutValue(width);
}

void CallSpool::LineWidthDefault() { PutOp(kLineWidthDefault); }

void CallSpool::Dash(const double* lengths, int count, bool bare) {
  // A negative count or null lengths are written as an empty dash, so every count written is
  // followed by that many lengths.
  if (count < 0 || (count > 0 && lengths == nullptr)) count = 0;
  PutOp(kDash);
  PutValue(count);
  PutValue(bare);
  if (count > 0) Put(lengths, static_cast<std::size_t>(count) * sizeof(double));
}

void CallSpool::LineStyle(int cap, int join, double miterLimit) {
  PutOp(kLineStyle);
  PutValue(cap);
  PutValue(join);
  PutValue(miterLimit);
}

void CallSpool::Rotate(double x, double y, int degrees) {
  PutOp(kRotate);
  PutValue(x);
  PutValue(y);
  PutValue(degrees);
}

void CallSpool::Font(const char* name, double size) {
  PutOp(kFont);
  // The name goes length first, so Replay can read names of any length.
  PutText(name);
  PutValue(size);
}

void CallSpool::CharMove(double dx, double dy) {
  PutOp(kCharMove);
  PutValue(dx);
  PutValue(dy);
}

void CallSpool::Label(const char* text, const LabelPlacement& place) {
  PutOp(kLabel);
  PutText(text);
  // The placement is kept as its raw bytes, read back whole by Replay.
  PutValue(place);
}

void CallSpool::RasterProcs() { PutOp(kRasterProcs); }

void CallSpool::Raster(const CellRaster& raster) {
  // The copy's pointer is cleared so only the cell bytes follow the struct; a raster without cells
  // is written with rows and rowBytes of 0.
  CellRaster copy = raster;
  if (copy.rows < 0 || copy.rowBytes < 0 || copy.bits == nullptr) copy.rows = copy.rowBytes = 0;
  copy.bits = nullptr;
  PutOp(kRaster);
  PutValue(copy);
  // Put ignores a size of zero, so a null bits pointer is never read.
  Put(raster.bits, static_cast<std::size_t>(copy.rows) * static_cast<std::size_t>(copy.rowBytes));
}
