// The recovery copy's file: what is written reads back equal, and a copy cut
// short or changed anywhere is refused rather than recovered wrong.
#include <gtest/gtest.h>

#include <string>

#include "session/recovery_copy.h"

namespace velmorant {
namespace {

// Builds one sample copy with awkward values in it, encodes it, and checks the bytes in two ways.
// Decoding them must give an equal copy, both in full and from the header alone. Each broken
// variant, cut or edited from the same good bytes, must end in a RecoveryCopyError whose message
// names the fault. The edits search for exact pieces of the encoded text, so a change to the
// sample's values or to the spacing of the JSON must be followed in the table of cases.
RecoveryCopy Sample() {
  RecoveryCopy copy;
  // A path that is not UTF-8 (Latin-1 "é") and holds a newline.
  copy.original = {"/home/u/d\xE9mo\nfw.bin", {1048576, -5}, std::string(64, 'c')};
  copy.saved_at = 1765891920;
  // Eleven bytes with a zero, newlines and 0xFF among them, so a reader that stopped at a zero or
  // split at newlines would lose part of the script. The refusal cases rely on the count of 11 and
  // on the ending "DNE".
  copy.script = {0x01, 'T', 'M', 'S', 0, 10, '\n', 0xFF, 'D', 'N', 'E'};
  // Entry i repeats i in its three low bytes, so 127 gives 0x7F7F7F. The last is 0xFFFFFF, which
  // the encoded list ends with as 16777215.
  for (std::size_t i = 0; i < copy.display.size(); ++i) copy.display[i] = static_cast<std::uint32_t>(i * 0x10101);
  copy.display[255] = 0xFFFFFF;
  copy.transparent_index = 255;
  copy.transparent_colour = 0xFFFFFF;
  copy.transparent_checked = true;
  copy.shown = -1;
  return copy;
}

std::string Text(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }
Bytes BytesOf(const std::string& text) { return {text.begin(), text.end()}; }

TEST(RecoveryCopyTest, WritesAndReadsBackEveryField) {
  const RecoveryCopy copy = Sample();
  const Bytes written = EncodeRecoveryCopy(copy);
  EXPECT_TRUE(Text(written).starts_with("velmorant-recovery 1\n{"));
  EXPECT_EQ(DecodeRecoveryCopy(written), copy);
  RecoveryCopy empty = copy;
  empty.script.clear();
  EXPECT_EQ(DecodeRecoveryCopy(EncodeRecoveryCopy(empty)), empty);

  // The start reads the header alone, from the first bytes.
  const std::size_t header_end = Text(written).find('\n', 21) + 1;
  // The first line is 21 bytes with its newline, so a search from 21 finds the newline that ends
  // the JSON line, and the slice stops just after it.
  const RecoveryHeader header = DecodeRecoveryHeader(Bytes(written.begin(), written.begin() + header_end));
  // No script bytes were passed in, so the script stays empty, yet the size reported is that of
  // the whole copy with its 11 script bytes.
  EXPECT_EQ(header.copy, empty);
  EXPECT_EQ(header.copy_size, written.size());
}

TEST(RecoveryCopyTest, RefusesACopyThatIsNotWhole) {
  const std::string good = Text(EncodeRecoveryCopy(Sample()));
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // If the piece was not found, replace throws std::out_of_range for npos, so a case cannot go
    // on with the good bytes unedited.
    return text.replace(at, from.size(), to);
  };
  struct Case {
    const char* name;
    std::string bytes;
    const char* said;
  };
  // A cut at 40 falls past the 21 bytes of the first line, inside the JSON. The size
  // 18446744073709551615 is the largest 64-bit number, so adding the header's length to it would
  // wrap round to a small one. The empty path moves the old digits into a field "x", which keeps
  // the JSON valid so that the path itself is what gets refused.
  const Case cases[] = {
      {"empty", "", "does not start"},
      {"another file", "velmorant-recovery 2\n{}\n", "does not start"},
      {"cut in the header", good.substr(0, 40), "header line does not end"},
      {"cut in the script", good.substr(0, good.size() - 1), "is not 11 bytes long"},
      {"a byte more", good + "x", "is not 11 bytes long"},
      {"a script byte changed", replaced("DNE", "DNF"), "does not match its SHA-256"},
      {"header not JSON", replaced("{\"", "[\""), "not a JSON object"},
      {"a field missing", replaced("\"shown\":-1", "\"shows\":-1"), "shown is missing"},
      {"index out of range", replaced("\"transparent_index\":255", "\"transparent_index\":256"),
       "transparent_index is out of range"},
      {"a huge size", replaced("\"script_size\":11", "\"script_size\":18446744073709551615"),
       "script_size is out of range"},
      {"a text for a number", replaced("\"shown\":-1", "\"shown\":\"-1\""), "shown must be a whole number"},
      {"a path not hexadecimal", replaced("\"original_path_hex\":\"2f", "\"original_path_hex\":\"zz"),
       "original_path_hex is not hexadecimal"},
      {"an empty path", replaced("\"original_path_hex\":\"2f", "\"original_path_hex\":\"\",\"x\":\"2f"),
       "original_path_hex is not a path"},
      {"a colour too many", replaced("16777215]", "16777215,0]"), "display must be a list of 256 colours"},
      {"not a colour", replaced(",16777215]", ",16777216]"), "display holds something that is not a colour"},
      {"a short hash", replaced(std::string(64, 'c'), "cc"), "original_sha256 is not a SHA-256"},
      // No question may show year 219250468, nor one before 1970.
      {"a time past year 9999", replaced("\"saved_at\":1765891920", "\"saved_at\":6918756326400000"),
       "saved_at is out of range"},
      {"a time before 1970", replaced("\"saved_at\":1765891920", "\"saved_at\":-1"), "saved_at is out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      DecodeRecoveryCopy(BytesOf(c.bytes));
      ADD_FAILURE() << "read";
    } catch (const RecoveryCopyError& e) {
      EXPECT_NE(std::string(e.what()).find(c.said), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace velmorant
