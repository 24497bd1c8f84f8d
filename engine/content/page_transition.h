// How a navigation came about: a core type in the low byte, qualifier bits above it.
#ifndef ENGINE_CONTENT_PAGE_TRANSITION_H_
#define ENGINE_CONTENT_PAGE_TRANSITION_H_

#include <cstdint>

namespace content {

// The underlying type is fixed as uint32_t so that the top qualifier, 0x80000000, fits. Core types
// are plain numbers, of which a value holds one; qualifiers are single bits that can be combined
// with it.
enum PageTransition : uint32_t {
  kPageTransitionLink = 0,
  kPageTransitionTyped = 1,
  kPageTransitionAutoBookmark = 2,
  kPageTransitionAutoSubframe = 3,
  kPageTransitionManualSubframe = 4,
  kPageTransitionGenerated = 5,
  kPageTransitionAutoToplevel = 6,
  kPageTransitionFormSubmit = 7,
  kPageTransitionReload = 8,
  kPageTransitionCoreMask = 0xff,

  kPageTransitionBlocked = 0x00800000,
  kPageTransitionForwardBack = 0x01000000,
  kPageTransitionFromAddressBar = 0x02000000,
  kPageTransitionHomePage = 0x04000000,
  kPageTransitionFromApi = 0x08000000,
  kPageTransitionChainStart = 0x10000000,
  kPageTransitionChainEnd = 0x20000000,
  kPageTransitionClientRedirect = 0x40000000,
  kPageTransitionServerRedirect = 0x80000000,
};

// Takes an integer because or-ing enumerators yields one. For example, 0x02000001 (typed, from the
// address bar) gives 1, kPageTransitionTyped.
inline PageTransition PageTransitionCore(uint32_t transition) {
  return static_cast<PageTransition>(transition & kPageTransitionCoreMask);
}

}  // namespace content

#endif  // ENGINE_CONTENT_PAGE_TRANSITION_H_
