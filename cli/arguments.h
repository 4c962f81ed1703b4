#pragma once
// A small parser for "velmorant-cli COMMAND [options] FILE...": flags, options
// with a value ("--out DIR" or "--out=DIR"), and files in any order; "--"
// ends the options.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmorant::cli {

// Exit codes of every command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // a file or format error, or a check failed
inline constexpr int kExitUsage = 2;   // the command line itself is wrong

// A mistake in the command line; main turns it into exit code 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct CommandLine {
  std::vector<std::string> files;
  std::set<std::string> flags;
  std::map<std::string, std::vector<std::string>> values;

  bool Has(const std::string& flag) const { return flags.count(flag) != 0; }
  // The value of an option that may be given once.
  std::optional<std::string> Value(const std::string& option) const;
  // Every value of an option that may be repeated, in order.
  std::vector<std::string> Values(const std::string& option) const;
};

// Throws UsageError for an unknown option or an option without its value.
CommandLine ParseCommandLine(const std::vector<std::string>& args, const std::set<std::string>& flags,
                             const std::set<std::string>& valued);

// A graphic ID in decimal or with a 0x prefix in hexadecimal, up to 32 bits.
std::optional<std::uint32_t> ParseId(const std::string& text);

}  // namespace velmorant::cli
