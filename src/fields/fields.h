// Data fields: the field store, field references, the item reader shared by
// the data and chart commands, and the commands that create or fill fields.
#ifndef KORVID_FIELDS_FIELDS_H_
#define KORVID_FIELDS_FIELDS_H_

#include <cstddef>
#include <cstdint>
#include <string>

struct RunContext;

/// Most dimensions a field can have.
constexpr int kMaxDims = 5;
/// Longest field name or field reference kept, in characters.
constexpr int kMaxNameLength = 79;

/// One dimension of a field.
struct FieldAxis {
  float start = 0.0f;  ///< coordinate of index 0
  float step = 0.0f;   ///< coordinate difference between neighbouring indexes
  int count = 0;       ///< number of indexes; at least 1 in every usable field
};

/// A named table of 32-bit floats, row-major with the last dimension fastest.
/// The record and its values are one zero-filled allocation owned by the
/// FieldStore; the values lie directly behind the record.
struct Field {
  Field* next = nullptr;  ///< the field created just before this one
  char name[kMaxNameLength + 1] = {};  ///< NUL-terminated, case-sensitive
  int nbytes = 0;         ///< size of `data` in bytes: 4 x number of values
  float* data = nullptr;  ///< the values
  int ndim = 0;           ///< 1 to 5; 0 for a single value without dimensions
  FieldAxis axis[kMaxDims];  ///< entries past `ndim` stay zero
  /// A block of values the field took over instead of holding its values
  /// behind the record (AdoptField); released with the field.
  void* adopted = nullptr;
};

/// All fields of a run, newest first. Fields are never removed while the run
/// lasts; the store frees them when the run context goes away.
struct FieldStore {
  FieldStore() = default;
  FieldStore(const FieldStore&) = delete;
  FieldStore& operator=(const FieldStore&) = delete;
  ~FieldStore();

  Field* head = nullptr;  ///< newest field, or nullptr while there is none
  /// The array-file library's error status word (its ErrStatus), lent to
  /// every GR command of the run so that the error log counts on across them.
  std::int32_t arrErrStatus = 0;
};

/// Most values one field may hold: the whole block (record and values) must
/// stay addressable with a signed 32-bit byte count.
constexpr long long kMaxFieldValues =
    (0x7FFFFFFFLL - static_cast<long long>(sizeof(Field))) / 4;

/// The field named exactly `name`, or nullptr.
[[nodiscard]] Field* FindField(const FieldStore& store, const char* name);
/// Creates a zero-filled field of `nbytes` bytes of values at the head of the
/// store, the name cut to 79 characters; `ndim` and `axis` are left to the
/// caller. A name in use or a failed allocation ends the run (RunExit 1).
Field* CrtField(FieldStore& store, const char* name, int nbytes);
/// Like CrtField, but the values are `block` (from malloc or calloc, at
/// least `nbytes` bytes, already filled), which the field takes over: on
/// every way out, also when the run ends here, the block is released with
/// the field or at once.
Field* AdoptField(FieldStore& store, const char* name, void* block, int nbytes);
/// Number of values the counts of `field` describe (1 for no dimensions,
/// 0 when a count is below 1), or -1 when they do not fit its `nbytes`.
[[nodiscard]] long long FieldValueCount(const Field& field);

/// Resolves a reference to one vector (one free axis): pointer to its first
/// value, or nullptr after the message "ERROR: <ref> (GetVec-<n>)". The k-th
/// point is at pointer + k x stride (in values), its coordinate start + k x step.
const float* GetVec(const FieldStore& store, const char* ref, float& start,
                    float& step, int& count, int& stride);
/// Resolves a reference to one plane (two free axes): pointer to the value at
/// index 0 of both, or nullptr; prints nothing. Axis 1 is the lower-numbered
/// dimension; value (k1, k2) is at pointer + k1 x stride1 + k2 x stride2.
const float* GetMat(const FieldStore& store, const char* ref, float& start1,
                    float& step1, int& count1, int& stride1, float& start2,
                    float& step2, int& count2, int& stride2);

/// Splits a private copy of a command's parameter text into items at runs of
/// " ,|\t\r\n;". The text passed in stays untouched for messages.
class ItemSplitter {
 public:
  explicit ItemSplitter(const char* text);
  /// The next item, NUL-terminated, or nullptr when there is none left.
  const char* Next();
  /// The text behind the one separator that ended the last item, verbatim;
  /// empty when that item ended the text.
  const char* Rest() const;

 private:
  std::string buffer_;  ///< the copy, with two NULs behind it
  std::size_t pos_ = 0;
};

/// True for the item separators " ,|\t\r\n;".
[[nodiscard]] bool IsItemSeparator(char c);
/// Reads a leading integer of `item` like "%d" (clamped to the int range):
/// true when there is one.
[[nodiscard]] bool ReadItemInt(const char* item, int& value);
/// Reads a leading number like "%f": true only for a finite 32-bit value.
[[nodiscard]] bool ReadItemFloat(const char* item, float& value);
/// Reads a leading number like "%lf": true only for a finite value.
[[nodiscard]] bool ReadItemDouble(const char* item, double& value);
/// Prints "ERROR: <mnemonic> <text> (<mnemonic>-<number>)" and ends the run
/// with status 1.
[[noreturn]] void EndOnItemError(const char* mnemonic, const char* text,
                                 int number);

/// The data commands; each takes the parameter text after macro substitution.
void CmdGD(RunContext& ctx, char* text);
void CmdGF(RunContext& ctx, char* text);
void CmdGI(RunContext& ctx, char* text);
void CmdGR(RunContext& ctx, char* text);

#endif  // KORVID_FIELDS_FIELDS_H_
