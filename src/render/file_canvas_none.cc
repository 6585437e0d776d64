// Built without cairo: there is no canvas for PDF, SVG or PNG files, and
// OpenOutput refuses such names.
#include "render/file_canvas.h"

std::unique_ptr<FileCanvas> MakeFileCanvas(FileKind, int, std::size_t) { return nullptr; }
