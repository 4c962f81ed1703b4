/*
 * Turns a recovery copy into bytes and back. Encoding derives the script's size and SHA-256 from
 * the script itself, so header and body agree. Both decoders go through DecodeHeader, which checks
 * the fields as it reads them; the full decoder then holds the script against the header's size
 * and digest. A failed check leaves through Fail as a RecoveryCopyError.
 */
#include "session/recovery_copy.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "theme/pixel_hash.h"

namespace velmorant {
namespace {

using nlohmann::json;

// These 21 bytes are also counted in kRecoveryHeaderBytes, so a change of length must be made
// there too.
constexpr std::string_view kFirstLine = "velmorant-recovery 1\n";

[[noreturn]] void Fail(const std::string& problem) { throw RecoveryCopyError("Not a usable recovery copy: " + problem); }

// A path is bytes, not always UTF-8, which JSON texts must be.
std::string Hex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  // Unsigned, so that a byte from 0x80 up does not become a negative index: 0xE9 gives "e9".
  for (const unsigned char c : bytes) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

// Takes only the lower-case digits Hex writes; -1 marks anything else, upper case included.
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string FromHex(const std::string& hex, const char* field) {
  // With an odd length the last digit would have no partner.
  if (hex.size() % 2 != 0) Fail(std::string(field) + " is not hexadecimal");
  std::string bytes;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int high = DigitValue(hex[i]);
    const int low = DigitValue(hex[i + 1]);
    if (high < 0 || low < 0) Fail(std::string(field) + " is not hexadecimal");
    // "2f" gives 2 << 4 | 15 = 47, the byte for "/".
    bytes += static_cast<char>(high << 4 | low);
  }
  return bytes;
}

// The reference points into `object`, which must outlive it.
const json& Member(const json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end()) Fail(std::string(key) + " is missing");
  return *found;
}

// Both bounds are allowed values. `high` must not be negative, as it is cast to unsigned below.
std::int64_t Integer(const json& object, const char* key, std::int64_t low, std::int64_t high) {
  const json& value = Member(object, key);
  if (!value.is_number_integer()) Fail(std::string(key) + " must be a whole number");
  // Compared as unsigned before the signed read: 2^64 - 1 would otherwise turn into -1, which
  // "shown" accepts.
  if (value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(high))
    Fail(std::string(key) + " is out of range");
  const std::int64_t number = value.get<std::int64_t>();
  if (number < low || number > high) Fail(std::string(key) + " is out of range");
  return number;
}

std::string Text(const json& object, const char* key) {
  const json& value = Member(object, key);
  if (!value.is_string()) Fail(std::string(key) + " must be a text");
  return value.get<std::string>();
}

// Checks only the form of the digest; DecodeRecoveryCopy compares the script's with the real
// bytes.
std::string Sha256Field(const json& object, const char* key) {
  std::string hex = Text(object, key);
  if (hex.size() != 64 || !std::all_of(hex.begin(), hex.end(), [](char c) { return DigitValue(c) >= 0; }))
    Fail(std::string(key) + " is not a SHA-256");
  return hex;
}

json HeaderOf(const RecoveryCopy& copy) {
  return {{"original_path_hex", Hex(copy.original.path)},
          {"original_size", copy.original.stamp.size},
          {"original_modified_ns", copy.original.stamp.modified_ns},
          {"original_sha256", copy.original.sha256},
          {"saved_at", copy.saved_at},
          {"script_size", copy.script.size()},
          {"script_sha256", Sha256Hex(copy.script)},
          {"display", copy.display},
          {"transparent_index", copy.transparent_index},
          {"transparent_colour", copy.transparent_colour},
          {"transparent_checked", copy.transparent_checked},
          {"shown", copy.shown}};
}

// Sets `script_at` to the offset just past the header's newline. A 500-byte header gives 21 + 500
// + 1 = 522.
json ParseHeader(const Bytes& bytes, std::size_t& script_at) {
  if (bytes.size() < kFirstLine.size() || !std::equal(kFirstLine.begin(), kFirstLine.end(), bytes.begin()))
    Fail("it does not start with \"velmorant-recovery 1\"");
  const auto header_begin = bytes.begin() + static_cast<std::ptrdiff_t>(kFirstLine.size());
  // Bounds the search, so a file without a second newline is not scanned to its end.
  const std::size_t room = std::min(bytes.size() - kFirstLine.size(), kMaxRecoveryHeader);
  const auto header_end = std::find(header_begin, header_begin + static_cast<std::ptrdiff_t>(room), '\n');
  if (header_end == header_begin + static_cast<std::ptrdiff_t>(room)) Fail("its header line does not end");
  script_at = static_cast<std::size_t>(header_end - bytes.begin()) + 1;
  // With exceptions turned off, bad JSON comes back as a discarded value and is reported through
  // Fail like the other faults.
  json header = json::parse(header_begin, header_end, nullptr, false);
  if (header.is_discarded() || !header.is_object()) Fail("its header is not a JSON object");
  return header;
}

}  // namespace

Bytes EncodeRecoveryCopy(const RecoveryCopy& copy) {
  // dump() without an indent gives a single line and escapes newlines inside strings, so the first
  // raw newline ends the header.
  const std::string header = HeaderOf(copy).dump();
  Bytes bytes;
  bytes.reserve(kFirstLine.size() + header.size() + 1 + copy.script.size());
  bytes.insert(bytes.end(), kFirstLine.begin(), kFirstLine.end());
  bytes.insert(bytes.end(), header.begin(), header.end());
  bytes.push_back('\n');
  bytes.insert(bytes.end(), copy.script.begin(), copy.script.end());
  return bytes;
}

namespace {

// The script's offset, size and digest travel beside the copy, whose own script stays empty until
// DecodeRecoveryCopy fills it.
struct DecodedHeader {
  RecoveryCopy copy;
  std::size_t script_at = 0;
  std::uint64_t script_size = 0;
  std::string script_sha256;
};

DecodedHeader DecodeHeader(const Bytes& bytes) {
  DecodedHeader decoded;
  std::size_t& script_at = decoded.script_at;
  const json header = ParseHeader(bytes, script_at);
  RecoveryCopy& copy = decoded.copy;
  copy.original.path = FromHex(Text(header, "original_path_hex"), "original_path_hex");
  // A zero byte would end the path early in system calls, which could then name another file.
  if (copy.original.path.empty() || copy.original.path.find('\0') != std::string::npos)
    Fail("original_path_hex is not a path");
  constexpr std::int64_t kMost = INT64_MAX;
  copy.original.stamp.size = static_cast<std::uint64_t>(Integer(header, "original_size", 0, kMost));
  copy.original.stamp.modified_ns = Integer(header, "original_modified_ns", INT64_MIN, kMost);
  copy.original.sha256 = Sha256Field(header, "original_sha256");
  copy.saved_at = Integer(header, "saved_at", 0, kLatestRecoveryTime);
  decoded.script_size =
      static_cast<std::uint64_t>(Integer(header, "script_size", 0, static_cast<std::int64_t>(kMaxRecoveryScript)));
  decoded.script_sha256 = Sha256Field(header, "script_sha256");
  const json& display = Member(header, "display");
  if (!display.is_array() || display.size() != copy.display.size()) Fail("display must be a list of 256 colours");
  for (std::size_t i = 0; i < copy.display.size(); ++i) {
    const json& colour = display[i];
    // The parser stores whole numbers without a minus sign as unsigned, so this refuses negatives
    // and fractions as well as values over 24 bits.
    if (!colour.is_number_unsigned() || colour.get<std::uint64_t>() > 0xFFFFFF)
      Fail("display holds something that is not a colour");
    copy.display[i] = colour.get<std::uint32_t>();
  }
  copy.transparent_index = static_cast<int>(Integer(header, "transparent_index", 0, 255));
  copy.transparent_colour = static_cast<std::uint32_t>(Integer(header, "transparent_colour", 0, 0xFFFFFF));
  const json& checked = Member(header, "transparent_checked");
  if (!checked.is_boolean()) Fail("transparent_checked must be true or false");
  copy.transparent_checked = checked.get<bool>();
  copy.shown = static_cast<int>(Integer(header, "shown", -1, 65535));
  return decoded;
}

}  // namespace

// The script need not be in `start`: the size is computed, not measured. A script at 522 of 1000
// bytes gives 1522, which ReadHeader compares with the file's real length.
RecoveryHeader DecodeRecoveryHeader(const Bytes& start) {
  DecodedHeader decoded = DecodeHeader(start);
  return {std::move(decoded.copy), decoded.script_at + decoded.script_size};
}

RecoveryCopy DecodeRecoveryCopy(const Bytes& bytes) {
  DecodedHeader decoded = DecodeHeader(bytes);
  RecoveryCopy& copy = decoded.copy;
  const std::size_t script_at = decoded.script_at;
  const std::uint64_t script_size = decoded.script_size;
  const std::string& script_sha256 = decoded.script_sha256;
  // The newline was found inside `bytes`, so `script_at` is at most its size and the subtraction
  // cannot wrap. Missing and extra bytes both fail here, before the hash is computed.
  if (bytes.size() - script_at != script_size) Fail("its script is not " + std::to_string(script_size) + " bytes long");
  copy.script.assign(bytes.begin() + static_cast<std::ptrdiff_t>(script_at), bytes.end());
  if (Sha256Hex(copy.script) != script_sha256) Fail("its script does not match its SHA-256");
  // `copy` is a reference into `decoded`, so without the move the whole script would be copied.
  return std::move(copy);
}

}  // namespace velmorant
