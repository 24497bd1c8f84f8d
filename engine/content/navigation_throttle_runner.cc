/*
 * Puts one event at a time to a navigation's throttles and reports the outcome through the
 * callback given with the event. ProcessNavigationEvent() starts a run, and ProcessFromNext()
 * walks the list until a throttle defers, a throttle ends the run or the list is used up. While a
 * run is held, next_index_ keeps its place and deferring_ its holder.
 */
#include "engine/content/navigation_throttle_runner.h"

#include <utility>

#include "engine/base/logging.h"

namespace content {

NavigationThrottleRunner::NavigationThrottleRunner() = default;
NavigationThrottleRunner::~NavigationThrottleRunner() = default;

void NavigationThrottleRunner::AddThrottle(std::unique_ptr<NavigationThrottle> throttle) {
  CHECK(throttle);
  throttles_.push_back(std::move(throttle));
}

void NavigationThrottleRunner::AddThrottles(
    std::vector<std::unique_ptr<NavigationThrottle>> throttles) {
  for (std::unique_ptr<NavigationThrottle>& throttle : throttles) {
    // Null items are skipped here because AddThrottle() CHECKs against them.
    if (throttle)
      AddThrottle(std::move(throttle));
  }
}

// Starting an event discards what is left of the one before: a callback still waiting is dropped
// without running, and a throttle that was deferring loses its hold.
void NavigationThrottleRunner::ProcessNavigationEvent(Event event, DoneCallback done) {
  event_ = event;
  next_index_ = 0;
  deferring_ = nullptr;
  done_ = std::move(done);
  ProcessFromNext();
}

void NavigationThrottleRunner::ResumeProcessing(NavigationThrottle* throttle) {
  // Only the throttle that holds the run may let it go; a late or stray call does nothing.
  if (!throttle || throttle != deferring_)
    return;
  deferring_ = nullptr;
  ProcessFromNext();
}

void NavigationThrottleRunner::CancelDeferred(NavigationThrottle* throttle,
                                              NavigationThrottle::ThrottleCheckResult result) {
  if (!throttle || throttle != deferring_)
    return;
  deferring_ = nullptr;
  Finish(result);
}

NavigationThrottle::ThrottleCheckResult NavigationThrottleRunner::Check(
    NavigationThrottle& throttle) {
  switch (event_) {
    case Event::kWillStartRequest:
      return throttle.WillStartRequest();
    case Event::kWillRedirectRequest:
      return throttle.WillRedirectRequest();
    case Event::kWillFailRequest:
      return throttle.WillFailRequest();
    case Event::kWillProcessResponse:
      return throttle.WillProcessResponse();
  }
  return NavigationThrottle::kProceed;
}

void NavigationThrottleRunner::ProcessFromNext() {
  base::WeakPtr<NavigationThrottleRunner> self = weak_factory_.GetWeakPtr();
  while (next_index_ < throttles_.size()) {
    // The index moves on before the check, so a resumed run does not ask the same throttle twice:
    // if the second of three defers, next_index_ is 2 and the third comes next.
    NavigationThrottle* throttle = throttles_[next_index_++].get();
    const NavigationThrottle::ThrottleCheckResult result = Check(*throttle);
    // The check may have ended the navigation, and this runner with it.
    if (!self)
      return;
    switch (result.action()) {
      case NavigationThrottle::kProceed:
        continue;
      case NavigationThrottle::kDefer:
        // Set only after the check has returned, so a Resume() made from inside the check is
        // ignored.
        deferring_ = throttle;
        return;
      case NavigationThrottle::kBlockResponse:
        if (event_ != Event::kWillProcessResponse) {
          LOG(ERROR) << throttle->GetNameForLogging()
                     << " blocked a response before there was one; the navigation is cancelled";
          // The throttle's own error code is replaced by kCancel's default, net::ERR_ABORTED.
          Finish(NavigationThrottle::kCancel);
          return;
        }
        [[fallthrough]];
      case NavigationThrottle::kCancel:
      case NavigationThrottle::kCancelAndIgnore:
      case NavigationThrottle::kBlockRequest:
        Finish(result);
        return;
    }
  }
  // An empty list also ends here, so without throttles the callback runs inside
  // ProcessNavigationEvent().
  Finish(NavigationThrottle::kProceed);
}

// The callback is used up by running and must stay the last step, since it may destroy this
// runner.
void NavigationThrottleRunner::Finish(NavigationThrottle::ThrottleCheckResult result) {
  if (done_)
    std::move(done_).Run(result);
}

}  // namespace content
