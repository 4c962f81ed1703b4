// Where a new window goes beside the others, and the settings' text of a
// window's place.
#include "ui/window_placement.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

constexpr Rect kScreen{0, 0, 1600, 1200};
constexpr Rect kMain{137, 157, 721, 520};

struct PlaceCase {
  const char* name;
  std::vector<Rect> others;
  int width, height;
  Rect screen;
  Rect expected;
};

class PlaceBesideTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceBesideTest, FindsAFreePlaceOnTheScreen) {
  const PlaceCase& c = GetParam();
  EXPECT_EQ(PlaceBeside(c.others, c.width, c.height, c.screen), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlaceBesideTest,
    ::testing::Values(
        PlaceCase{"RightOfTheMainWindow", {kMain}, 380, 500, kScreen, {866, 157, 380, 500}},
        // The zoom window took the right: the usage window goes below the main one.
        PlaceCase{"BelowWhenTheRightIsTaken", {kMain, {866, 157, 380, 500}}, 628, 430, kScreen, {137, 685, 628, 430}},
        // Too wide for the right and the left, too tall below: above.
        PlaceCase{"AboveWhenNothingElseFits",
                  {{100, 500, 1400, 400}}, 600, 300, kScreen, {100, 192, 600, 300}},
        // A small screen has no free place: on it, covering the least.
        PlaceCase{"NoFreePlaceCoversTheLeast", {{0, 0, 780, 560}}, 400, 300, {0, 0, 800, 600}, {0, 300, 400, 300}},
        PlaceCase{"NoOthersTopLeftOfTheScreen", {}, 400, 300, {10, 20, 800, 600}, {10, 20, 400, 300}}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

TEST(KeepWithinTest, MovesAsLittleAsItCanAndKeepsTheCornerOfALargeFrame) {
  EXPECT_EQ(KeepWithin({137, 157, 1442, 1040}, kScreen), (Rect{137, 157, 1442, 1040}));
  EXPECT_EQ(KeepWithin({137, 157, 1442, 1100}, kScreen), (Rect{137, 100, 1442, 1100}));
  EXPECT_EQ(KeepWithin({-50, 1300, 100, 100}, kScreen), (Rect{0, 1100, 100, 100}));
  EXPECT_EQ(KeepWithin({500, 500, 2000, 1500}, kScreen), (Rect{0, 0, 2000, 1500}));
}

TEST(PlaceTextTest, RoundTripsAndRefusesWhatIsNotAPlace) {
  EXPECT_EQ(PlaceText({-10, 20, 300, 400}), "-10,20,300,400");
  EXPECT_EQ(PlaceOfText("-10,20,300,400"), (Rect{-10, 20, 300, 400}));
  for (const char* bad : {"", "1,2,3", "1,2,3,4,5", "1,2,0,4", "1,2,-3,4", "a,2,3,4", "1, 2,3,4", "1,2,3,4x",
                          "1,2,99999999999,4", "1,2,200000,4"})
    EXPECT_FALSE(PlaceOfText(bad).has_value()) << bad;
}

}  // namespace
}  // namespace ui
