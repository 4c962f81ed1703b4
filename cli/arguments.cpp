/*
 * Sorts a command's words into files, flags and options with values, and reads them back.
 * ParseCommandLine accepts just what the command's two sets name and keeps repeats in order, so it
 * is Value, not the parser, that refuses a second occurrence.
 */
#include "cli/arguments.h"

#include <charconv>

namespace velmorant::cli {

std::optional<std::string> CommandLine::Value(const std::string& option) const {
  const auto found = values.find(option);
  if (found == values.end()) return std::nullopt;
  if (found->second.size() > 1) throw UsageError(option + " may be given only once");
  return found->second.front();
}

std::vector<std::string> CommandLine::Values(const std::string& option) const {
  const auto found = values.find(option);
  return found == values.end() ? std::vector<std::string>{} : found->second;
}

CommandLine ParseCommandLine(const std::vector<std::string>& args, const std::set<std::string>& flags,
                             const std::set<std::string>& valued) {
  CommandLine line;
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" and an empty word are too short for an option and count as files.
    if (options_ended || arg.size() < 2 || arg[0] != '-') {
      line.files.push_back(arg);
    } else if (arg == "--") {
      options_ended = true;
    } else if (flags.count(arg)) {
      line.flags.insert(arg);
    } else if (const std::size_t eq = arg.find('='); eq != std::string::npos && valued.count(arg.substr(0, eq))) {
      // Splits at the first '=': "--out=a=b" gives "a=b", and "--out=" an empty value.
      line.values[arg.substr(0, eq)].push_back(arg.substr(eq + 1));
    } else if (valued.count(arg)) {
      if (i + 1 >= args.size()) throw UsageError(arg + " needs a value");
      // Takes the next word as it is, even one that begins with '-', and skips it in the loop.
      line.values[arg].push_back(args[++i]);
    } else {
      throw UsageError("unknown option " + arg);
    }
  }
  return line;
}

std::optional<std::uint32_t> ParseId(const std::string& text) {
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const char* first = text.data() + (hex ? 2 : 0);
  const char* last = text.data() + text.size();
  std::uint32_t id = 0;
  const auto [end, error] = std::from_chars(first, last, id, hex ? 16 : 10);
  // from_chars stops at the first wrong character, so "12a" leaves end before last; 4294967296
  // fails as out of range.
  if (first == last || error != std::errc() || end != last) return std::nullopt;
  return id;
}

}  // namespace velmorant::cli
