// The field store: creation, lookup and the failures that end the run.
#include <gtest/gtest.h>

#include <string>

#include "fields/test_util.h"

namespace {

// Captures what CrtField prints and turns a thrown RunExit into the outcome's fields; the result
// is null when the run ended.
Field* create(RunContext& ctx, const char* name, int nbytes, CmdOutcome& outcome) {
  Field* field = nullptr;
  testing::internal::CaptureStdout();
  try {
    field = CrtField(ctx.fields, name, nbytes);
  } catch (const RunExit& exit) {
    outcome.ended = true;
    outcome.status = exit.status;
  }
  outcome.out = testing::internal::GetCapturedStdout();
  return field;
}

// Names match exactly and case-sensitively, and the newest field becomes the head. The 12 bytes
// hold three zeroed floats.
TEST(StoreTest, CreatesZeroFilledFieldsNewestFirst) {
  RunContext ctx;
  CmdOutcome outcome;
  Field* a = create(ctx, "a", 12, outcome);
  Field* b = create(ctx, "A", 0, outcome);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_FALSE(outcome.ended);
  EXPECT_EQ(ctx.fields.head, b);
  EXPECT_EQ(b->next, a);
  EXPECT_EQ(a->next, nullptr);
  EXPECT_EQ(a->nbytes, 12);
  EXPECT_EQ(a->ndim, 0);
  EXPECT_EQ(a->axis[0].count, 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(a->data[i], 0.0f);
  EXPECT_EQ(FindField(ctx.fields, "a"), a);
  EXPECT_EQ(FindField(ctx.fields, "A"), b);
  EXPECT_EQ(FindField(ctx.fields, "a "), nullptr);
}

TEST(StoreTest, CutsNamesTo79Characters) {
  RunContext ctx;
  CmdOutcome outcome;
  const std::string name(100, 'n');
  create(ctx, name.c_str(), 4, outcome);
  // The stored name is the first 79 characters, and the full name no longer matches it.
  EXPECT_NE(FindField(ctx.fields, name.substr(0, 79).c_str()), nullptr);
  EXPECT_EQ(FindField(ctx.fields, name.c_str()), nullptr);
}

TEST(StoreTest, DuplicateNameOrImpossibleSizeEndsTheRun) {
  RunContext ctx;
  CmdOutcome first;
  create(ctx, "a", 4, first);
  // The message leaves ShowMsg in code page 850.
  const std::string block = std::to_string(sizeof(Field) - 4);
  const std::string cases[][2] = {
      {"a", "CrtField: id=a schon vorhanden!\n"},
      {"b", "CrtField: calloc(1," + block + ") nicht m\224glich!\n"},
      {"c", "CrtField: calloc(1,2147483647) nicht m\224glich!\n"},
  };
  // A duplicate name is refused before any size check. For -4, the message shows sizeof(Field) -
  // 4. For 0x7FFFFFFF, the block passes INT_MAX, so the message prints INT_MAX.
  const int sizes[] = {4, -4, 0x7FFFFFFF};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(cases[i][0]);
    CmdOutcome outcome;
    EXPECT_EQ(create(ctx, cases[i][0].c_str(), sizes[i], outcome), nullptr);
    EXPECT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, cases[i][1]);
  }
  // None of the failed creations joined the store, so only "a" remains.
  EXPECT_EQ(ctx.fields.head->next, nullptr);
}

}  // namespace
