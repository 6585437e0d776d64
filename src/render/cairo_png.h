// PNG files of drawn pages: the encoding chosen for line drawings on white.
#ifndef KORVID_RENDER_CAIRO_PNG_H_
#define KORVID_RENDER_CAIRO_PNG_H_

#include <cstdio>

/// Writes a page of `width` x `height` pixels in cairo's RGB24 layout (one
/// 32-bit word a pixel, rows `stride` bytes apart) to `file` as a PNG at
/// `dpi` dots per inch; false on a write error.
bool WritePngPage(const unsigned char* data, int width, int height, int stride, double dpi,
                  std::FILE* file);

#endif  // KORVID_RENDER_CAIRO_PNG_H_
