#pragma once
// The program's icon: a chip whose top is a small palette grid. The same
// shapes are written as an SVG and painted into a 48 x 48 PNG.
#include <string>

namespace samples {

std::string AppIconSvg();
// Writes the PNG; throws when it cannot.
void SaveAppIconPng(const std::string& path, int side);

}  // namespace samples
