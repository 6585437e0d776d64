// The parts of a run context, made where all of them are known.
#include "context/run_context.h"

#include "charts/charts.h"
#include "fields/fields.h"
#include "hpgl/hpgl.h"
#include "macros/macros.h"

struct RunContext::Parts {
  MacroTable macros;
  FieldStore fields;
  PlotState plot;
  UserView view;
  DateParts dates;
  PageMark rasterProcs;
  ContourTable contours;
};

RunContext::RunContext()
    : parts_(std::make_unique<Parts>()),
      macros(parts_->macros),
      fields(parts_->fields),
      plot(parts_->plot),
      view(parts_->view),
      dates(parts_->dates),
      rasterProcs(parts_->rasterProcs),
      contours(parts_->contours) {
  plot.sandbox = &drv.sandbox;
}

RunContext::~RunContext() = default;
