// The SVG canvas: pages written as SVG text directly (svg_canvas.cc).
#ifndef KORVID_RENDER_SVG_CANVAS_H_
#define KORVID_RENDER_SVG_CANVAS_H_

#include <memory>

#include "render/file_canvas.h"

/// A canvas that writes one SVG file for each page, as it draws; a write
/// that fails is said by TakeFailure once the file is closed.
std::unique_ptr<FileCanvas> MakeSvgCanvas();

#endif  // KORVID_RENDER_SVG_CANVAS_H_
