#include "block/crc32_mpeg2.h"

#include <array>

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define VELMORANT_CRC_CLMUL 1
#endif

namespace velmorant {
namespace {

constexpr std::uint32_t kPolynomial = 0x04C11DB7;
constexpr int kSlices = 16;

using Table = std::array<std::uint32_t, 256>;

constexpr Table MakeByteTable() {
  Table table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t v = i << 24;
    for (int bit = 0; bit < 8; ++bit) {
      v = (v & 0x80000000u) ? (v << 1) ^ kPolynomial : v << 1;
    }
    table[i] = v;
  }
  return table;
}

// tables[k][b] is the CRC contribution of byte b followed by k zero bytes, so
// that 16 bytes can be folded in with 16 independent look-ups instead of a
// chain of 16 dependent ones.
constexpr std::array<Table, kSlices> MakeSliceTables() {
  std::array<Table, kSlices> tables{};
  tables[0] = MakeByteTable();
  for (int k = 1; k < kSlices; ++k) {
    for (std::size_t b = 0; b < 256; ++b) {
      const std::uint32_t prev = tables[k - 1][b];
      tables[k][b] = (prev << 8) ^ tables[0][prev >> 24];
    }
  }
  return tables;
}

constexpr std::array<Table, kSlices> kTables = MakeSliceTables();
constexpr const Table& kByteTable = kTables[0];

std::uint32_t UpdateByte(std::uint32_t crc, std::uint8_t byte) {
  return kByteTable[(crc >> 24) ^ byte] ^ (crc << 8);
}

std::uint32_t LoadBE32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
         (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
}

// Folds 16 bytes: the running CRC is xor-ed into the first four, which then
// sit 15, 14, 13 and 12 bytes ahead of the block's end.
std::uint32_t Update16(std::uint32_t crc, const std::uint8_t* p) {
  const std::uint32_t head = crc ^ LoadBE32(p);
  std::uint32_t sum = kTables[15][head >> 24] ^ kTables[14][(head >> 16) & 0xFF] ^
                      kTables[13][(head >> 8) & 0xFF] ^ kTables[12][head & 0xFF];
  for (int i = 4; i < kSlices; ++i) sum ^= kTables[kSlices - 1 - i][p[i]];
  return sum;
}

std::uint32_t Crc32Sliced(std::uint32_t crc, const std::uint8_t* data, std::size_t size) {
  std::size_t i = 0;
  for (; size - i >= kSlices; i += kSlices) crc = Update16(crc, data + i);
  for (; i < size; ++i) crc = UpdateByte(crc, data[i]);
  return crc;
}

#ifdef VELMORANT_CRC_CLMUL
// Carry-less folding: the message is kept as 128-bit polynomials whose bit i
// is the coefficient of x^i, so no bit reflection is needed, only a byte swap
// on loading. Folding a lane forward by n bits multiplies its upper and lower
// halves by x^(n+64) and x^n modulo the polynomial; the remainder stays equal.

constexpr std::uint64_t XPowerModP(int n) {
  std::uint32_t v = 1;
  for (int i = 0; i < n; ++i) v = (v & 0x80000000u) ? (v << 1) ^ kPolynomial : v << 1;
  return v;
}

constexpr std::int64_t kFold512High = XPowerModP(576);
constexpr std::int64_t kFold512Low = XPowerModP(512);
constexpr std::int64_t kFold128High = XPowerModP(192);
constexpr std::int64_t kFold128Low = XPowerModP(128);

#define VELMORANT_CLMUL_TARGET __attribute__((target("pclmul,ssse3")))

VELMORANT_CLMUL_TARGET __m128i ByteSwap(__m128i x) {
  return _mm_shuffle_epi8(x, _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
}

VELMORANT_CLMUL_TARGET __m128i LoadSwapped(const std::uint8_t* p) {
  return ByteSwap(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

VELMORANT_CLMUL_TARGET __m128i Fold(__m128i lane, __m128i keys, __m128i next) {
  return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(lane, keys, 0x11),
                                     _mm_clmulepi64_si128(lane, keys, 0x00)),
                       next);
}

// Needs size >= 64. Folds four lanes 64 bytes at a time, then one lane 16
// bytes at a time; the last lane and the tail go through the tables.
VELMORANT_CLMUL_TARGET std::uint32_t Crc32Folded(std::uint32_t crc, const std::uint8_t* p,
                                                 std::size_t size) {
  const __m128i by512 = _mm_set_epi64x(kFold512High, kFold512Low);
  const __m128i by128 = _mm_set_epi64x(kFold128High, kFold128Low);
  __m128i lane[4];
  for (int k = 0; k < 4; ++k) lane[k] = LoadSwapped(p + 16 * k);
  lane[0] = _mm_xor_si128(lane[0], _mm_set_epi32(static_cast<int>(crc), 0, 0, 0));
  std::size_t i = 64;
  for (; size - i >= 64; i += 64) {
    for (int k = 0; k < 4; ++k) lane[k] = Fold(lane[k], by512, LoadSwapped(p + i + 16 * k));
  }
  __m128i x = lane[0];
  for (int k = 1; k < 4; ++k) x = Fold(x, by128, lane[k]);
  for (; size - i >= 16; i += 16) x = Fold(x, by128, LoadSwapped(p + i));
  alignas(16) std::uint8_t rest[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(rest), ByteSwap(x));
  return Crc32Sliced(Update16(0, rest), p + i, size - i);
}

bool HasClmul() {
  static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");
  return has;
}
#endif

}  // namespace

std::uint32_t Crc32Mpeg2Bytewise(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (std::size_t i = 0; i < size; ++i) crc = UpdateByte(crc, data[i]);
  return crc;
}

std::uint32_t Crc32Mpeg2(const std::uint8_t* data, std::size_t size, std::uint32_t crc) {
#ifdef VELMORANT_CRC_CLMUL
  if (size >= 64 && HasClmul()) return Crc32Folded(crc, data, size);
#endif
  return Crc32Sliced(crc, data, size);
}

std::uint32_t Crc32Mpeg2(const Bytes& bytes) {
  return Crc32Mpeg2(bytes.data(), bytes.size());
}

}  // namespace velmorant
