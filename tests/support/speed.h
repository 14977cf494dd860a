#pragma once
// The speed checks allow this many times their limit in the sanitizer build,
// whose code runs several times slower.
#if defined(__SANITIZE_ADDRESS__)
constexpr int SpeedAllowance = 5;
#else
constexpr int SpeedAllowance = 1;
#endif
