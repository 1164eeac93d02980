#pragma once
// Speed budgets hold for the normal build only: under AddressSanitizer and
// UndefinedBehaviorSanitizer (tests/README.md, Sanitizer build) the same work runs many times
// slower, and that build looks for memory faults, not for speed.
namespace ctb::test {
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool sanitizerBuild = true;
#else
inline constexpr bool sanitizerBuild = false;
#endif
}  // namespace ctb::test
