#pragma once
// What tests change under AddressSanitizer: it slows them about tenfold and
// reserves terabytes of address space.

#if defined(__SANITIZE_ADDRESS__)
#define VELMORANT_TESTS_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORANT_TESTS_UNDER_ASAN 1
#endif
#endif

namespace velmorant {

#ifdef VELMORANT_TESTS_UNDER_ASAN
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif

// The random sweeps run a tenth of their cases under AddressSanitizer, so
// that the sanitizer run stays as short.
constexpr int ScaledForSanitizers(int count) {
#ifdef VELMORANT_TESTS_UNDER_ASAN
  return count / 10;
#else
  return count;
#endif
}

}  // namespace velmorant
