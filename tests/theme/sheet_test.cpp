// Sprite sheets without a picture: the grid, the frame names, and the JSON
// that export writes and import reads back, with what it refuses.
#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <functional>

#include "theme/sheet.h"

namespace velmorant::testing {
namespace {

using ::testing::HasSubstr;
using nlohmann::json;

// Follows a sprite sheet's data without touching a picture. LayOutSheet places the graphics, the
// frame names carry each graphic's identity, and WriteSheetData turns a SheetData into JSON that
// ReadSheetData must give back equal. What the sheet contains is judged in two steps, reading and
// then CheckSheetFrames, and both report through SheetError. The refusal cases start from one
// valid sample and break it in a single place; the last test checks the wording of the summary.
TEST(SheetLayout, PlacesRowByRowInColumnsAsWideAsTheirWidest) {
  const std::vector<SheetSize> sizes = {{4, 2}, {3, 5}, {6, 1}, {2, 2}, {1, 1}};
  const SheetLayout layout = LayOutSheet(sizes, 2, 1);
  EXPECT_EQ(layout.columns, 2u);
  // Column widths 6 and 3, row heights 5, 2, 1; one pixel between cells.
  EXPECT_EQ(layout.size, (SheetSize{6 + 1 + 3, 5 + 1 + 2 + 1 + 1}));
  // The second column starts at 6 + 1 = 7, and the rows start at 0, 5 + 1 = 6 and 6 + 2 + 1 = 9. A
  // picture sits at the top left of its cell and keeps its own size, so the 4 x 2 one is not
  // stretched to 6 x 5.
  EXPECT_EQ(layout.places, (std::vector<SheetRect>{
                               {0, 0, 4, 2}, {7, 0, 3, 5}, {0, 6, 6, 1}, {7, 6, 2, 2}, {0, 9, 1, 1}}));
  // No padding: cells touch; more columns than pictures are as many.
  const SheetLayout one_row = LayOutSheet(sizes, 9, 0);
  EXPECT_EQ(one_row.columns, 5u);
  // The width is 4 + 3 + 6 + 2 + 1 = 16, and the height is that of the tallest picture.
  EXPECT_EQ(one_row.size, (SheetSize{16, 5}));
  EXPECT_EQ(one_row.places[4], (SheetRect{15, 0, 1, 1}));
}

TEST(SheetLayout, ChoosesTheColumnsOfTheSquarestSheet) {
  // 24 graphics of 16 x 16: 5 columns give 84 x 84 with padding 1.
  const SheetLayout square = LayOutSheet(std::vector<SheetSize>(24, {16, 16}), 0, 1);
  // Asking for 0 columns leaves the choice to the layout. Five give 5 * 16 + 4 = 84 each way,
  // while four would give 67 x 101.
  EXPECT_EQ(square.columns, 5u);
  EXPECT_EQ(square.size, (SheetSize{84, 84}));
  // Wide pictures stack in fewer columns.
  const SheetLayout wide = LayOutSheet(std::vector<SheetSize>(16, {64, 4}), 0, 0);
  // One column is 64 x 64, where two would already be 128 x 32.
  EXPECT_EQ(wide.columns, 1u);
  EXPECT_EQ(wide.size, (SheetSize{64, 64}));
  EXPECT_EQ(LayOutSheet({}, 0, 1).places.size(), 0u);
}

TEST(SheetNames, EachGraphicHasOneNameAndEachNameOneGraphic) {
  // The number 1 is left out of the name, which is why "Im_ID_7_1" is refused below: it would be a
  // second name for "Im_ID_7".
  EXPECT_EQ(SheetFrameName(257, 1), "Im_ID_257");
  EXPECT_EQ(SheetFrameName(257, 3), "Im_ID_257_3");
  EXPECT_EQ(ParseSheetFrameName("Im_ID_257"), (SheetFrameKey{257, 1}));
  EXPECT_EQ(ParseSheetFrameName("Im_ID_4294967295_2"), (SheetFrameKey{0xFFFFFFFF, 2}));
  // Signs, leading zeros and spaces are refused for the same reason, as they would spell an
  // accepted name in another way. 4294967296 is one more than 32 bits can hold.
  for (const char* bad : {"", "Im_ID_", "Im_ID_x", "Im_ID_-1", "Im_ID_+1", "Im_ID_01", "Im_ID_4294967296",
                          "Im_ID_7_1", "Im_ID_7_0", "Im_ID_7_02", "Im_ID_7_", "Im_ID_7_2_2", "im_id_7",
                          "Im_ID_7.png", " Im_ID_7", "Im_ID_7_65536"})
    EXPECT_EQ(ParseSheetFrameName(bad), std::nullopt) << bad;
  EXPECT_EQ(SheetDataPathFor("out/demo.sheet.png"), "out/demo.sheet.json");
  // The dot belongs to the folder and not to the file name, so ".json" is added and nothing is cut
  // off.
  EXPECT_EQ(SheetDataPathFor("a.b/sheet"), "a.b/sheet.json");
}

// The first frame covers columns 0 to 3 and the second 5 to 9, which ends exactly at the sheet's
// width of 10. The cases count on this: moving the second frame one pixel right puts it outside,
// and moving it to 3 makes it overlap.
SheetData Sample() {
  SheetData s;
  s.image = "demo.sheet.png";
  s.size = {10, 6};
  s.frames = {{"Im_ID_1", {0, 0, 4, 6}, 1, std::string(64, 'a')}, {"Im_ID_1_2", {5, 0, 5, 3}, 3, std::string(64, 'b')}};
  SheetVelmorant& v = s.velmorant.emplace();
  v.source_file = "demo.bin";
  for (std::uint32_t i = 0; i < 256; ++i) v.palette[i] = i * 0x01010101u;
  return s;
}

TEST(SheetData, WhatIsWrittenReadsBackEqualInAsepritesForm) {
  const SheetData s = Sample();
  const std::string text = WriteSheetData(s, "1.2.3");
  EXPECT_EQ(ReadSheetData(text, "s.json"), s);
  const json j = json::parse(text);
  // Compares parsed values, so spacing and the order of keys do not matter, but an extra or
  // missing key does.
  EXPECT_EQ(j["frames"][1], json::parse(R"({"filename": "Im_ID_1_2", "frame": {"x": 5, "y": 0, "w": 5, "h": 3},
      "rotated": false, "trimmed": false, "spriteSourceSize": {"x": 0, "y": 0, "w": 5, "h": 3},
      "sourceSize": {"w": 5, "h": 3}, "duration": 100})"));
  EXPECT_EQ(j["meta"]["app"], "velmorant-editor");
  EXPECT_EQ(j["meta"]["version"], "1.2.3");
  EXPECT_EQ(j["meta"]["image"], "demo.sheet.png");
  EXPECT_EQ(j["meta"]["format"], "I8");
  EXPECT_EQ(j["meta"]["size"], (json{{"w", 10}, {"h", 6}}));
  EXPECT_EQ(j["meta"]["scale"], "1");
  EXPECT_EQ(j["meta"]["velmorant"]["palette"][255], "FFFFFFFF");
  // The graphic's number sits in the editor's own block under meta; the frame compared above has
  // no key for it.
  EXPECT_EQ(j["meta"]["velmorant"]["frames"][1]["graphic"], 3);
}

TEST(SheetData, OtherToolsSheetsWithoutOurMetaAndInHashFormAreRead) {
  // Here frames is an object, so the name comes from the key and not from a "filename" field. The
  // frame leaves out "rotated" and "trimmed", which is accepted, as is the unknown "other".
  const SheetData s = ReadSheetData(R"({"frames": {"Im_ID_9": {"frame": {"x": 1, "y": 2, "w": 3, "h": 4}}},
                                        "meta": {"size": {"w": 8, "h": 8}, "other": [1, 2]}})",
                                    "s.json");
  ASSERT_EQ(s.frames.size(), 1u);
  EXPECT_EQ(s.frames[0].name, "Im_ID_9");
  EXPECT_EQ(s.frames[0].rect, (SheetRect{1, 2, 3, 4}));
  // Absent and not 0, so a caller can tell that the sheet never gave a number.
  EXPECT_EQ(s.frames[0].graphic, std::nullopt);
  EXPECT_EQ(s.velmorant, std::nullopt);
}

// The edit changes the parsed sample in place, so unlike a search in the text it does not depend
// on how the JSON is spaced.
struct BadSheet {
  const char* name;
  std::function<void(json&)> edit;
  const char* message;  // after "s.json: "
};

class SheetDataRefuses : public ::testing::TestWithParam<BadSheet> {};

TEST_P(SheetDataRefuses, NamingTheFileAndTheFrame) {
  json j = json::parse(WriteSheetData(Sample(), "1"));
  GetParam().edit(j);
  try {
    // Both calls stand in the try, because some faults stop the reading while others may only show
    // when the frames are checked.
    CheckSheetFrames(ReadSheetData(j.dump(), "s.json"), "s.json");
    FAIL() << "taken";
  } catch (const SheetError& e) {
    EXPECT_THAT(e.what(), HasSubstr(std::string("s.json: ") + GetParam().message));
  }
}

// OutsideRight ends at 6 + 5 = 11, past the width of 10. OutsideFarBelow guards the sum: in 32
// bits 4294967295 + 6 wraps to 5, which would seem to fit a height of 6. Overlapping covers
// columns 3 to 7 and shares just column 3 with the first frame. TooManyPixels is one column over
// the limit, as 4096 x 4096 is exactly 16,777,216.
INSTANTIATE_TEST_SUITE_P(
    Cases, SheetDataRefuses,
    ::testing::Values(
        BadSheet{"NotAnObject", [](json& j) { j = json::array(); }, "must hold one JSON object"},
        BadSheet{"NoFrames", [](json& j) { j.erase("frames"); }, "frames: missing"},
        BadSheet{"NoMeta", [](json& j) { j.erase("meta"); }, "meta: missing"},
        BadSheet{"NoSize", [](json& j) { j["meta"].erase("size"); }, "meta.size: missing"},
        BadSheet{"NegativeSize", [](json& j) { j["meta"]["size"]["w"] = -1; }, "meta.size.w: must be a whole number"},
        BadSheet{"NoFilename", [](json& j) { j["frames"][0].erase("filename"); }, "frames[0].filename: missing"},
        BadSheet{"UnknownName", [](json& j) { j["frames"][1]["filename"] = "Button"; },
                 "frames[1] (Button): \"Button\" is not a graphic's name"},
        BadSheet{"DuplicateName", [](json& j) { j["frames"][1]["filename"] = "Im_ID_1"; },
                 "frames[1] (Im_ID_1): the name is given to two frames"},
        BadSheet{"NoRect", [](json& j) { j["frames"][0].erase("frame"); }, "frames[0] (Im_ID_1).frame: missing"},
        BadSheet{"FractionalX", [](json& j) { j["frames"][0]["frame"]["x"] = 1.5; },
                 "frames[0] (Im_ID_1).frame.x: must be a whole number"},
        BadSheet{"NoPixels", [](json& j) { j["frames"][0]["frame"]["h"] = 0; },
                 "frames[0] (Im_ID_1).frame: has no pixels"},
        BadSheet{"Rotated", [](json& j) { j["frames"][1]["rotated"] = true; },
                 "frames[1] (Im_ID_1_2).rotated: rotated frames cannot be taken back"},
        BadSheet{"Trimmed", [](json& j) { j["frames"][1]["trimmed"] = true; },
                 "frames[1] (Im_ID_1_2).trimmed: trimmed frames"},
        BadSheet{"OutsideRight", [](json& j) { j["frames"][1]["frame"]["x"] = 6; },
                 "frames[1] (Im_ID_1_2): the frame (x 6, y 0, 5 x 3) reaches outside the 10 x 6 sheet"},
        BadSheet{"OutsideFarBelow", [](json& j) { j["frames"][0]["frame"]["y"] = 4294967295u; },
                 "frames[0] (Im_ID_1): the frame (x 0, y 4294967295, 4 x 6) reaches outside"},
        BadSheet{"Overlapping", [](json& j) { j["frames"][1]["frame"]["x"] = 3; },
                 "frames[1] (Im_ID_1_2): the frame (x 3, y 0, 5 x 3) overlaps frame Im_ID_1 (x 0, y 0, 4 x 6)"},
        BadSheet{"TooManyPixels", [](json& j) { j["meta"]["size"] = {{"w", 4097}, {"h", 4096}}; },
                 "meta.size: the sheet is 4,097 x 4,096 pixels, more than 16,777,216"},
        BadSheet{"ShortPalette", [](json& j) { j["meta"]["velmorant"]["palette"].erase(0); },
                 "meta.velmorant.palette: must be a list of 256 entries"},
        BadSheet{"OurFrameUnknown", [](json& j) { j["meta"]["velmorant"]["frames"][0]["filename"] = "Im_ID_5"; },
                 "meta.velmorant.frames[0] (Im_ID_5): names no frame of the sheet"},
        BadSheet{"BadHash", [](json& j) { j["meta"]["velmorant"]["frames"][1]["pixels_sha256"] = "ab"; },
                 "meta.velmorant.frames[1].pixels_sha256: must be 64 hexadecimal digits"},
        BadSheet{"TooDeep",
                 [](json& j) {
                   json deep = json::array();
                   // Each turn wraps the value once more, so 40 turns around the first empty list
                   // give 41 levels. json::array is called by name because braces alone may copy a
                   // single value instead of wrapping it.
                   for (int i = 0; i < 40; ++i) deep = json::array({deep});
                   j["meta"]["deep"] = deep;
                 },
                 "nests more than 32 levels deep"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SheetData, MalformedJsonSaysWhere) {
  try {
    ReadSheetData("{\"frames\": [", "s.json");
    FAIL() << "taken";
  } catch (const SheetError& e) {
    // Fixes only the start of the message, as the rest depends on the JSON parser's own words.
    EXPECT_THAT(e.what(), HasSubstr("s.json: not valid JSON: "));
  }
}

// Gives count zeros, so 3 becomes [0,0,0]. The first is written before the loop, so a count of 0
// would still give one.
std::string ZerosList(std::size_t count) {
  std::string text = "[0";
  for (std::size_t i = 1; i < count; ++i) text += ",0";
  return text + "]";
}

// Texts a hostile or broken file holds: refused before the parser builds
// anything, and quoted no longer than a message can show.
TEST(SheetData, HostileTextIsRefusedWithAShortMessage) {
  const std::string good = WriteSheetData(Sample(), "1");
  json long_entry = json::parse(good);
  long_entry["meta"]["velmorant"]["palette"][0] = std::string(3000, 'A');
  // The NUL is added as std::string(1, '\0'), since a literal would end at it; its position is
  // counted from 1, hence good.size() + 1. Quotes stop at 200 bytes. In the last row the opening
  // quotation mark counts as one of them, which leaves 199 letters and makes the full length 3001.
  const struct {
    const char* name;
    std::string text;
    std::string message;
  } rows[] = {
      {"NUL and garbage after the JSON", good + std::string(1, '\0') + "garbage",
       "s.json: not valid JSON: a NUL byte at byte " + std::to_string(good.size() + 1)},
      {"more values than any sheet holds", ZerosList(kMaxSheetValues + 1),
       "s.json: holds more than " + std::to_string(kMaxSheetValues) + " values"},
      {"a palette entry of 3,000 characters", long_entry.dump(),
       "must be 8 hexadecimal digits, not \"" + std::string(200, 'A') + "… (3000 bytes)\""},
      {"a text of 3,000 characters never closed", "{\"frames\": \"" + std::string(3000, 'A'),
       "last read: '\"" + std::string(199, 'A') + "… (3001 bytes)'"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    try {
      ReadSheetData(row.text, "s.json");
      ADD_FAILURE() << "taken";
    } catch (const SheetError& e) {
      // Looks for the row's text anywhere in the message, because the palette row leaves out the
      // field and the last row leaves out the parser's position.
      EXPECT_THAT(e.what(), HasSubstr(row.message));
    }
  }
}

TEST(SheetReport, SummaryForTheStatusLine) {
  SheetReport r;
  r.changed = {"Im_ID_1", "Im_ID_2", "Im_ID_3"};
  r.unchanged.assign(21, "x");
  // The count comes from the sizes of the lists, so the 21 equal entries "x" are enough. Unchanged
  // graphics do not stop AllTaken from being true.
  EXPECT_EQ(SheetReportSummary(r), "Sheet: 3 graphics changed, 21 unchanged");
  EXPECT_TRUE(r.AllTaken());
  // One is left, which brings out the singular "1 graphic". The resized one is what the summary
  // counts as skipped.
  r.changed.resize(1);
  r.resized = {"Im_ID_4"};
  r.without_graphic = {"Im_ID_9", "Im_ID_10"};
  EXPECT_EQ(SheetReportSummary(r), "Sheet: 1 graphic changed, 21 unchanged, 1 skipped, 2 frames without a graphic");
  EXPECT_FALSE(r.AllTaken());
}

}  // namespace
}  // namespace velmorant::testing
