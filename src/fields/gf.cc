// GF: refines a plane of a field into a new field of doubled resolution.
#include <cmath>
#include <cstring>

#include "context/console.h"
#include "context/run_context.h"
#include "fields/fields.h"

namespace {

/// One line of the new field: `count` points `stride` values apart.
struct Line {
  float* base;
  long long stride;
  float& at(long long k) const { return base[k * stride]; }
};

/// Midpoint between points k and k + 1 of a line of n >= 3 points: a cubic
/// through four neighbours inside, a parabola through three at either end.
double midpoint(const Line& p, long long k, long long n) {
  if (k == 0) return 0.375 * p.at(0) + 0.75 * p.at(1) - 0.125 * p.at(2);
  if (k == n - 2)
    return -0.125 * p.at(n - 3) + 0.75 * p.at(n - 2) + 0.375 * p.at(n - 1);
  return 0.5625 * (static_cast<double>(p.at(k)) + p.at(k + 1)) -
         0.0625 * (static_cast<double>(p.at(k - 1)) + p.at(k + 2));
}

/// Writes the midpoints of the points at even places of `line` (n of them)
/// into the odd places between them.
void fill_midpoints(const Line& line, long long n) {
  Line even{line.base, line.stride * 2};
  for (long long k = 0; k + 1 < n; ++k)
    line.at(2 * k + 1) = static_cast<float>(midpoint(even, k, n));
}

}  // namespace

void CmdGF(RunContext& ctx, char* text) {
  ItemSplitter items(text);
  const char* item = items.Next();
  if (item == nullptr) EndOnItemError("GF", text, 1);
  char source[kMaxNameLength + 1] = {};
  std::strncpy(source, item, kMaxNameLength);
  item = items.Next();
  if (item == nullptr) EndOnItemError("GF", text, 2);
  char name[kMaxNameLength + 1] = {};
  std::strncpy(name, item, kMaxNameLength);

  // The bound is optional; the logarithmic mode needs a positive bound.
  float bound = 0.0f;
  bool bounded = ReadItemFloat(items.Next(), bound);
  bool logarithmic = false;
  if (bounded && bound > 0.0f) {
    item = items.Next();
    logarithmic = item != nullptr && std::strncmp(item, "log", 3) == 0;
  }

  float s1 = 0, d1 = 0, s2 = 0, d2 = 0;
  int n1 = 0, n2 = 0, stride1 = 0, stride2 = 0;
  const float* plane = GetMat(ctx.fields, source, s1, d1, n1, stride1, s2, d2,
                              n2, stride2);
  if (plane == nullptr) EndOnItemError("GF", text, 3);
  if (n1 < 3 || n2 < 3) EndOnItemError("GF", text, 5);
  const long long rows = 2LL * n1 - 1;
  const long long cols = 2LL * n2 - 1;
  if (rows * cols > kMaxFieldValues) {
    ShowMsg("GF: Feld %s hat mehr als %lld Werte!\n", name, kMaxFieldValues);
    EndOnItemError("GF", text, 5);
  }

  Field* field = CrtField(ctx.fields, name, static_cast<int>(rows * cols * 4));
  field->ndim = 2;
  field->axis[0] = FieldAxis{s1, d1 * 0.5f, static_cast<int>(rows)};
  field->axis[1] = FieldAxis{s2, d2 * 0.5f, static_cast<int>(cols)};
  float* r = field->data;

  // Source points go to the even-even places, as logarithms in log mode.
  for (long long a = 0; a < n1; ++a) {
    for (long long e = 0; e < n2; ++e) {
      float v = plane[a * stride1 + e * stride2];
      if (logarithmic) v = std::log(v < bound ? bound : v);
      r[2 * a * cols + 2 * e] = v;
    }
  }
  // Rows first, then every column (the odd ones use the rows' midpoints),
  // then the centres take the mean of the row-wise and column-wise estimate.
  for (long long a = 0; a < n1; ++a) fill_midpoints(Line{r + 2 * a * cols, 1}, n2);
  for (long long c = 0; c < cols; ++c) fill_midpoints(Line{r + c, cols}, n1);
  for (long long k = 0; k + 1 < n1; ++k) {
    Line row{r + (2 * k + 1) * cols, 2};
    for (long long j = 0; j + 1 < n2; ++j) {
      float& centre = r[(2 * k + 1) * cols + 2 * j + 1];
      centre = static_cast<float>((midpoint(row, j, n2) + centre) * 0.5);
    }
  }

  if (bounded) {
    for (long long i = 0; i < rows * cols; ++i) {
      if (logarithmic)
        r[i] = std::exp(r[i]);
      else if (r[i] < bound)
        r[i] = bound;
    }
  }
}
