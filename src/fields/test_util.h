// Test helpers for the data and chart commands: run one command in a
// context and capture what it printed and how it ended.
#ifndef KORVID_FIELDS_TEST_UTIL_H_
#define KORVID_FIELDS_TEST_UTIL_H_

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/console.h"
#include "context/run_context.h"
#include "fields/fields.h"

/// What one command printed, and the status it ended the run with.
struct CmdOutcome {
  std::string out;   ///< console text
  bool ended = false;  ///< true when the command ended the run
  int status = -1;   ///< exit status when it did
};

/// Runs `cmd` on a copy of `text` in a command-sized buffer.
inline CmdOutcome RunCmd(void (*cmd)(RunContext&, char*), RunContext& ctx,
                         const std::string& text) {
  std::vector<char> buffer(text.begin(), text.end());
  buffer.resize(text.size() < kCmdBufferSize ? kCmdBufferSize : text.size() + 1);
  CmdOutcome outcome;
  testing::internal::CaptureStdout();
  try {
    cmd(ctx, buffer.data());
  } catch (const RunExit& exit) {
    outcome.ended = true;
    outcome.status = exit.status;
  }
  outcome.out = testing::internal::GetCapturedStdout();
  return outcome;
}

/// Defines a field with GD and numbers its values 0, 1, 2, ... in storage order.
inline Field* MakeNumberedField(RunContext& ctx, const std::string& gd) {
  CmdOutcome made = RunCmd(CmdGD, ctx, gd);
  EXPECT_FALSE(made.ended) << gd << ": " << made.out;
  Field* field = ctx.fields.head;
  for (int i = 0; i < field->nbytes / 4; ++i) field->data[i] = static_cast<float>(i);
  return field;
}

#endif  // KORVID_FIELDS_TEST_UTIL_H_
