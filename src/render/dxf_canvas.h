// The DXF canvas (dxf_canvas.cc): a drawing per page for CAD programs.
#ifndef KORVID_RENDER_DXF_CANVAS_H_
#define KORVID_RENDER_DXF_CANVAS_H_

#include <memory>

#include "render/file_canvas.h"

/// A canvas that writes every page as a DXF drawing of its own file: true
/// size in millimetres, a layer per pen colour, lines as LWPOLYLINE, areas
/// as solid HATCH, labels as TEXT. Needs no cairo.
std::unique_ptr<FileCanvas> MakeDxfCanvas();

#endif  // KORVID_RENDER_DXF_CANVAS_H_
