#pragma once
// Runs the built velmorant-cli as a subprocess and reads what it printed;
// the headless window of EditorTest stands beside it for comparisons.
#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "tests/editor/editor_fixture.h"

namespace velmorant::testing {

struct CliRun {
  int exit_code = -1;
  std::string out;
  std::string err;
  // The lines of stdout.
  std::vector<std::string> OutLines() const;
};

// Runs velmorant-cli with these arguments, no standard input; with an
// address-space limit (RLIMIT_AS, in bytes) when one is given.
CliRun RunCli(const std::vector<std::string>& args, std::uint64_t address_space = 0);

// Two graphics of different widths (row pads 2 and 3), the grey palette
// and a table of 3 rows.
Bytes SampleScript();

std::uint32_t BE32At(const Bytes& bytes, std::size_t at);
Bytes Slice(const Bytes& bytes, std::size_t from, std::size_t count);

// SHA-256 of the bytes, as lower-case hex.
std::string Sha256(const Bytes& bytes);

class CliTest : public EditorTest {
 protected:
  // `info --json` of one file, parsed.
  nlohmann::json Info(const std::string& path);
};

}  // namespace velmorant::testing
