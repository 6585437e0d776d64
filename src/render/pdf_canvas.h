// The PDF canvas: pages written as PDF text directly (pdf_canvas.cc).
#ifndef KORVID_RENDER_PDF_CANVAS_H_
#define KORVID_RENDER_PDF_CANVAS_H_

#include <memory>

#include "render/file_canvas.h"

/// A canvas that writes one PDF document, a page for each page.
std::unique_ptr<FileCanvas> MakePdfCanvas();

#endif  // KORVID_RENDER_PDF_CANVAS_H_
