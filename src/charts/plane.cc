// Planes of fields as the raster and vector commands read them.
#include "charts/charts_internal.h"
#include "fields/fields.h"

Plane ChartPlane(const FieldStore& store, const char* ref) {
  Plane p;
  p.data = GetMat(store, ref, p.start1, p.step1, p.count1, p.stride1, p.start2, p.step2,
                  p.count2, p.stride2);
  return p;
}
