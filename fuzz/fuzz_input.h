#pragma once
// Helpers shared by the fuzz targets: the entry point that libFuzzer calls
// (and the replay test too), a place on disk for inputs that must go through
// a file, and a check that stops the run loudly.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/graphic.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace velmorant::fuzz {

// Writes the input into `name` inside a folder of this process (made on the
// first call, removed at exit) and returns the file's path.
std::string WriteInput(const std::string& name, const std::uint8_t* data, std::size_t size);

inline Bytes ToBytes(const std::uint8_t* data, std::size_t size) { return Bytes(data, data + size); }

// A broken promise of the code under test: report it as a crash so that
// libFuzzer keeps the input.
[[noreturn]] void Fail(const char* what);
inline void Require(bool ok, const char* what) {
  if (!ok) Fail(what);
}

}  // namespace velmorant::fuzz
