#pragma once
// The random sweeps run a tenth of their cases under AddressSanitizer, which
// slows them about tenfold, so that the sanitizer run stays as short.

#if defined(__SANITIZE_ADDRESS__)
#define VELMORANT_TESTS_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORANT_TESTS_UNDER_ASAN 1
#endif
#endif

namespace velmorant {

constexpr int ScaledForSanitizers(int count) {
#ifdef VELMORANT_TESTS_UNDER_ASAN
  return count / 10;
#else
  return count;
#endif
}

}  // namespace velmorant
