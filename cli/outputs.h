#pragma once
// What a command checks about the file it is to write before it does any
// work, so that a refusal comes at once and prints no report.
#include <string>
#include <vector>

namespace velmorant::cli {

// Throws (as the file writers would, only sooner) when OUT is a pipe, a
// device, a socket, a folder or a link leading nowhere, or when it is one of
// the files the command reads besides FILE (`inputs`: files, and folders
// whose every file counts). Writing over FILE itself stays allowed: the
// writers replace it whole and safely.
void CheckOutput(const std::string& out, const std::vector<std::string>& inputs = {});

}  // namespace velmorant::cli
