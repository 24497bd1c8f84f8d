// The engine's referrer policies, by the numbers content::Referrer::policy holds.
//
// Threading: constants.
#ifndef ENGINE_CONTENT_REFERRER_POLICY_H_
#define ENGINE_CONTENT_REFERRER_POLICY_H_

#include <cstdint>

namespace content {

enum class ReferrerPolicy : int32_t {
  // What the page's own policy, else the web's default, says.
  kDefault = 0,
  kAlways = 1,
  kNoReferrerWhenDowngrade = 2,
  kNever = 3,
  kOrigin = 4,
  kOriginWhenCrossOrigin = 5,
  kSameOrigin = 6,
  kStrictOrigin = 7,
  kStrictOriginWhenCrossOrigin = 8,
  kMaxValue = kStrictOriginWhenCrossOrigin,
};

}  // namespace content

#endif  // ENGINE_CONTENT_REFERRER_POLICY_H_
