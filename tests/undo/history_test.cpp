// The history on its own: the position among the steps, the redo branch, and
// the two limits that drop the oldest steps.
#include "undo/history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace undo {
namespace {

// The smallest step a history can hold: the id tells steps apart, and MemoryBytes gives the size
// the history adds up. The size defaults to 1, so `{id}` is enough where memory plays no part.
struct Step {
  int id;
  std::size_t bytes = 1;
  std::size_t MemoryBytes() const { return bytes; }
};

// The ids of the steps that can be undone, newest first, by undoing them
// all; then redoes them all so the history is as before.
std::vector<int> Undoable(History<Step>& h) {
  // Call this with nothing left to redo: the second loop runs to the newest step, so a history
  // standing in the middle would be moved to its end.
  std::vector<int> ids;
  while (h.CanUndo()) ids.push_back(h.Undo().id);
  while (h.CanRedo()) h.Redo();
  return ids;
}

TEST(HistoryTest, UndoAndRedoWalkTheStepsInOrder) {
  History<Step> h;
  EXPECT_FALSE(h.CanUndo());
  EXPECT_FALSE(h.CanRedo());
  for (int id = 1; id <= 3; ++id) h.Add({id});
  EXPECT_EQ(h.Undo().id, 3);
  EXPECT_EQ(h.Undo().id, 2);
  EXPECT_TRUE(h.CanRedo());
  EXPECT_EQ(h.Redo().id, 2);
  EXPECT_EQ(h.Redo().id, 3);
  EXPECT_FALSE(h.CanRedo());
  EXPECT_EQ(h.Position(), 3u);
}

TEST(HistoryTest, ANewStepAfterUndoDropsTheRedoBranch) {
  History<Step> h;
  for (int id = 1; id <= 3; ++id) h.Add({id, 10});
  // The two undos put steps 3 and 2 on the redo branch. Adding 4 drops both, which leaves steps 1
  // and 4 with 20 bytes together.
  h.Undo();
  h.Undo();
  h.Add({4, 10});
  EXPECT_FALSE(h.CanRedo());
  EXPECT_EQ(h.Count(), 2u);
  EXPECT_EQ(h.MemoryBytes(), 20u);
  EXPECT_EQ(Undoable(h), (std::vector<int>{4, 1}));
}

TEST(HistoryTest, ClearForgetsEverything) {
  History<Step> h;
  h.Add({1, 5});
  h.Add({2, 5});
  // Leaves one step to undo and one to redo, so that Clear has both sides to empty.
  h.Undo();
  h.Clear();
  EXPECT_FALSE(h.CanUndo());
  EXPECT_FALSE(h.CanRedo());
  EXPECT_EQ(h.MemoryBytes(), 0u);
}

struct LimitCase {
  const char* name;
  Limits limits;
  std::vector<Step> added;
  std::vector<int> kept;  // newest first
};

class HistoryLimitTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(HistoryLimitTest, TheOldestStepsGoFirst) {
  const LimitCase& c = GetParam();
  History<Step> h(c.limits);
  std::size_t bytes = 0;
  for (const Step& s : c.added) h.Add(s);
  // Adds up the bytes expected to remain by looking up each kept id among the added steps, so ids
  // must be unique within a case.
  for (const int id : c.kept)
    for (const Step& s : c.added)
      if (s.id == id) bytes += s.bytes;
  EXPECT_EQ(Undoable(h), c.kept);
  EXPECT_EQ(h.MemoryBytes(), bytes);
}

// Limits are given as steps, then bytes. A total of exactly 30 bytes stays; one byte more drops
// step 1 and leaves 21. The 25-byte step makes 45, so both older steps go. A step of 31 bytes
// exceeds the limit even alone and goes too, yet a later small step is kept as usual.
INSTANTIATE_TEST_SUITE_P(
    Limits, HistoryLimitTest,
    ::testing::Values(
        LimitCase{"UnderBoth", {3, 100}, {{1, 10}, {2, 10}, {3, 10}}, {3, 2, 1}},
        LimitCase{"StepCount", {3, 100}, {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}, {5, 4, 3}},
        LimitCase{"MemoryExactlyFull", {10, 30}, {{1, 10}, {2, 10}, {3, 10}}, {3, 2, 1}},
        LimitCase{"Memory", {10, 30}, {{1, 10}, {2, 10}, {3, 10}, {4, 1}}, {4, 3, 2}},
        LimitCase{"OneLargeStepPushesOutSeveral", {10, 30}, {{1, 10}, {2, 10}, {3, 25}}, {3}},
        LimitCase{"AStepOverTheLimitEmptiesIt", {10, 30}, {{1, 10}, {2, 31}}, {}},
        LimitCase{"SmallStepsAfterTheEmptying", {10, 30}, {{1, 10}, {2, 31}, {3, 5}}, {3}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HistoryTest, TheDefaultLimitsAreAHundredStepsOr64MiB) {
  const Limits limits;
  EXPECT_EQ(limits.steps, 100u);
  EXPECT_EQ(limits.bytes, 64u << 20);
  History<Step> h;
  // At one byte each, the 150 steps meet only the step limit: the first 50 go, and 51 is the
  // oldest left, last in the newest-first list.
  for (int id = 1; id <= 150; ++id) h.Add({id});
  EXPECT_EQ(h.Count(), 100u);
  EXPECT_EQ(Undoable(h).back(), 51);
}

}  // namespace
}  // namespace undo
