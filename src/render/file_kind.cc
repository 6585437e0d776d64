// Which canvas an output name asks for; the same in builds with and without
// cairo, so that a build without it can name what it refuses.
#include <cstring>

#include "render/file_canvas.h"

bool FileKindOf(const char* ext, FileKind& kind) {
  if (std::strncmp(ext, ".pdf", 4) == 0) kind = FileKind::kPdf;
  else if (std::strncmp(ext, ".svg", 4) == 0) kind = FileKind::kSvg;
  else if (std::strncmp(ext, ".png", 4) == 0) kind = FileKind::kPng;
  else if (std::strncmp(ext, ".dxf", 4) == 0) kind = FileKind::kDxf;
  else return false;
  return true;
}

const char* const kFileCanvasMissing = "korvid ist ohne cairo gebaut, kein PDF, SVG, PNG";
