// Tests of the sandbox's one rule for the names commands may open.
#include <gtest/gtest.h>

#include "context/run_context.h"
#include "hpgl/plot_state.h"

namespace {

TEST(FileSandbox, PlainNamesOnlyWhereAsked) {
  struct Case {
    const char* name;
    bool plain;  // allowed under plainNamesOnly
  } cases[] = {
      {"out.ps", true}, {"...", true},      {".eps", true},    {"a b", true},
      {"d/out.ps", false}, {"/out.ps", false}, {"out/", false}, {".", false},
      {"..", false},    {"", false},
  };
  FileSandbox open;
  FileSandbox sandbox;
  sandbox.plainNamesOnly = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(open.Allows(c.name));
    EXPECT_EQ(sandbox.Allows(c.name), c.plain);
    EXPECT_EQ(IsPlainName(c.name), c.plain);
  }
}

// The interpreter obeys the run's own sandbox, not a copy of it.
TEST(FileSandbox, OneForTheRun) {
  RunContext ctx;
  EXPECT_EQ(ctx.plot.sandbox, &ctx.drv.sandbox);
}

}  // namespace
