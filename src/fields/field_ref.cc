// Field references: name[sel][sel]... resolved to one vector (GetVec) or one
// plane (GetMat) of a field, read in place through pointer and strides.
#include <cstdlib>
#include <cstring>
#include <string>

#include "context/console.h"
#include "fields/fields.h"

namespace {

/// Where the next bracket group of a reference stands.
enum class Group { kFound, kNoOpen, kNoClose };

/// A reference cut to the name length, walked group by group.
struct RefCursor {
  std::string text;      ///< the reference, at most 79 characters
  std::string name;      ///< the text before the first "["
  std::size_t pos = 0;   ///< where the search for the next "[" starts
  std::string group;     ///< text between the last "[" and its "]"

  explicit RefCursor(const char* ref) : text(ref ? ref : "") {
    if (text.size() > static_cast<std::size_t>(kMaxNameLength))
      text.resize(kMaxNameLength);
    pos = text.find('[');
    if (pos == std::string::npos) pos = text.size();
    name = text.substr(0, pos);
  }

  Group NextGroup() {
    std::size_t open = text.find('[', pos);
    if (open == std::string::npos) return Group::kNoOpen;
    std::size_t close = text.find(']', open + 1);
    if (close == std::string::npos) return Group::kNoClose;
    group = text.substr(open + 1, close - open - 1);
    pos = close + 1;
    return Group::kFound;
  }
};

/// Leading "%d" of `s`; `end` stands behind it.
bool scan_int(const char* s, int& value, const char*& end) {
  char* stop = nullptr;
  long parsed = std::strtol(s, &stop, 10);
  if (stop == s) return false;
  if (parsed > 0x7FFFFFFFL) parsed = 0x7FFFFFFFL;
  if (parsed < -0x7FFFFFFFL - 1) parsed = -0x7FFFFFFFL - 1;
  value = static_cast<int>(parsed);
  end = stop;
  return true;
}

/// Reads "%d..%d" into first and last; false unless both numbers are there.
bool scan_range(const std::string& group, int& first, int& last) {
  const char* p = group.c_str();
  if (!scan_int(p, first, p)) return false;
  if (std::strncmp(p, "..", 2) != 0) return false;
  return scan_int(p + 2, last, p);
}

/// Clamps the range to 0 .. count - 1 and returns its length; an empty
/// dimension gives an empty range at index 0.
int clamp_range(int& first, int last, int count) {
  if (count < 1) {
    first = 0;
    return 0;
  }
  if (first < 0) first = 0;
  if (first >= count) first = count - 1;
  if (last < first) last = first;
  if (last >= count) last = count - 1;
  return last - first + 1;
}

/// Row-major position of an index tuple.
long long position_of(const Field& field, const int* index) {
  long long pos = 0;
  for (int d = 0; d < field.ndim; ++d) pos = pos * field.axis[d].count + index[d];
  return pos;
}

/// Distance in values between neighbours along dimension `dim`.
int stride_of(const Field& field, int dim) {
  long long stride = 1;
  for (int d = dim + 1; d < field.ndim; ++d) stride *= field.axis[d].count;
  return static_cast<int>(stride);
}

/// A field the resolvers can walk: its counts describe its own values.
bool is_walkable(const Field& field) { return FieldValueCount(field) >= 0; }

const float* vec_error(const char* ref, int code) {
  char text[32];
  std::snprintf(text, sizeof text, "%s-%d", "GetVec", code);
  ShowMsg("ERROR: %s (%s)\n", ref, text);
  return nullptr;
}

}  // namespace

const float* GetVec(const FieldStore& store, const char* ref, float& start,
                    float& step, int& count, int& stride) {
  start = 0.0f;
  step = 1.0f;
  count = 0;
  stride = 1;
  if (ref == nullptr) ref = "";
  RefCursor cursor(ref);
  const Field* field = FindField(store, cursor.name.c_str());
  if (field == nullptr) return vec_error(ref, 1);
  // A field whose counts do not describe its values has no usable axis.
  int ndim = is_walkable(*field) ? field->ndim : 0;

  if (ndim == 1) {
    const FieldAxis& axis = field->axis[0];
    int first = 0;
    int length = axis.count < 1 ? 0 : axis.count;
    // An index in the brackets of a one-dimensional field selects nothing.
    if (cursor.text.find('[') != std::string::npos) {
      Group found = cursor.NextGroup();
      if (found != Group::kFound) return vec_error(ref, 2);
      if (cursor.group.find("..") != std::string::npos) {
        int last = 0;
        if (!scan_range(cursor.group, first, last)) return vec_error(ref, 3);
        length = clamp_range(first, last, axis.count);
      }
    }
    count = length;
    step = axis.step;
    start = axis.start + static_cast<float>(first) * axis.step;
    return field->data + first;
  }

  int index[kMaxDims] = {};
  int freeDim = -1;
  int freeCount = 0;
  for (int d = 0; d < ndim; ++d) {
    Group found = cursor.NextGroup();
    if (found == Group::kNoOpen) return vec_error(ref, 4);
    if (found == Group::kNoClose) return vec_error(ref, 5);
    const int dimCount = field->axis[d].count;
    if (cursor.group.empty()) {
      if (freeDim >= 0) return vec_error(ref, 6);
      freeDim = d;
      freeCount = dimCount;
    } else if (cursor.group.find("..") != std::string::npos) {
      if (freeDim >= 0) return vec_error(ref, 6);
      int first = 0;
      int last = 0;
      if (!scan_range(cursor.group, first, last)) return vec_error(ref, 8);
      freeCount = clamp_range(first, last, dimCount);
      freeDim = d;
      index[d] = first;
    } else {
      const char* end = nullptr;
      int k = 0;
      if (!scan_int(cursor.group.c_str(), k, end)) return vec_error(ref, 9);
      if (k < 0 || k >= dimCount) return vec_error(ref, 10);
      index[d] = k;
    }
  }
  if (freeDim < 0) return vec_error(ref, 11);

  const FieldAxis& axis = field->axis[freeDim];
  count = freeCount;
  stride = stride_of(*field, freeDim);
  step = axis.step;
  start = axis.start + static_cast<float>(index[freeDim]) * axis.step;
  return field->data + position_of(*field, index);
}

const float* GetMat(const FieldStore& store, const char* ref, float& start1,
                    float& step1, int& count1, int& stride1, float& start2,
                    float& step2, int& count2, int& stride2) {
  start1 = start2 = 0.0f;
  step1 = step2 = 1.0f;
  count1 = count2 = 0;
  stride1 = stride2 = 1;
  RefCursor cursor(ref);
  const Field* field = FindField(store, cursor.name.c_str());
  if (field == nullptr || field->ndim < 2 || field->ndim > kMaxDims) return nullptr;
  if (!is_walkable(*field)) return nullptr;

  int index[kMaxDims] = {};
  int freeDims[2] = {0, 1};
  if (field->ndim > 2) {
    int freeCount = 0;
    for (int d = 0; d < field->ndim; ++d) {
      if (cursor.NextGroup() != Group::kFound) return nullptr;
      if (cursor.group.empty()) {
        if (freeCount == 2) return nullptr;
        freeDims[freeCount++] = d;
        continue;
      }
      const char* end = nullptr;
      int k = 0;
      if (!scan_int(cursor.group.c_str(), k, end)) return nullptr;
      if (k < 0 || k >= field->axis[d].count) return nullptr;
      index[d] = k;
    }
    if (freeCount < 2) return nullptr;
  }

  const FieldAxis& axis1 = field->axis[freeDims[0]];
  const FieldAxis& axis2 = field->axis[freeDims[1]];
  start1 = axis1.start;
  step1 = axis1.step;
  count1 = axis1.count;
  stride1 = stride_of(*field, freeDims[0]);
  start2 = axis2.start;
  step2 = axis2.step;
  count2 = axis2.count;
  stride2 = stride_of(*field, freeDims[1]);
  return field->data + position_of(*field, index);
}
