#pragma once
// The tool's commands. Each takes the arguments after its name and returns
// the exit code; a mistake in the arguments throws UsageError.
#include <string>
#include <vector>

namespace velmorant::cli {

using Arguments = std::vector<std::string>;

int RunInfo(const Arguments& args);
int RunExtract(const Arguments& args);
int RunRebuild(const Arguments& args);
int RunVerify(const Arguments& args);
int RunPalette(const Arguments& args);
int RunTheme(const Arguments& args);
int RunSheet(const Arguments& args);
int RunDiff(const Arguments& args);

}  // namespace velmorant::cli
