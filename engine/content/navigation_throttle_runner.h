// NavigationThrottleRunner: runs a navigation's throttles (navigation_throttle.h) at one stage,
// in list order, and reports the stage's outcome once: proceed when every throttle proceeded,
// else the first answer that was not proceed. A deferring throttle holds the run until it
// resumes or cancels.
//
// A throttle may end the navigation inside its check (a script listener that stops the page or
// loads another URL destroys the navigation, its runner and its throttles): the run then stops
// without reporting.
//
// Ownership: the navigation owns its runner, the runner the throttles. Threading: UI thread.
#ifndef ENGINE_CONTENT_NAVIGATION_THROTTLE_RUNNER_H_
#define ENGINE_CONTENT_NAVIGATION_THROTTLE_RUNNER_H_

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/base/callback.h"
#include "engine/base/weak_ptr.h"
#include "engine/content/navigation_throttle.h"

namespace content {

class NavigationThrottleRunner {
 public:
  enum class Event {
    kWillStartRequest = 0,
    kWillRedirectRequest = 1,
    kWillFailRequest = 2,
    kWillProcessResponse = 3,
  };
  // Gets the stage's outcome; never kDefer.
  using DoneCallback = base::OnceCallback<void(NavigationThrottle::ThrottleCheckResult result)>;

  NavigationThrottleRunner();
  NavigationThrottleRunner(const NavigationThrottleRunner&) = delete;
  NavigationThrottleRunner& operator=(const NavigationThrottleRunner&) = delete;
  ~NavigationThrottleRunner();

  void AddThrottle(std::unique_ptr<NavigationThrottle> throttle);
  void AddThrottles(std::vector<std::unique_ptr<NavigationThrottle>> throttles);
  size_t throttle_count() const { return throttles_.size(); }

  // Runs every throttle for `event`; `done` gets the outcome, now or once a deferring throttle
  // answers. A new event replaces one still deferred (its callback is dropped).
  void ProcessNavigationEvent(Event event, DoneCallback done);

  // The deferring throttle's answers (NavigationThrottle::Resume / CancelDeferredNavigation).
  void ResumeProcessing(NavigationThrottle* throttle);
  void CancelDeferred(NavigationThrottle* throttle, NavigationThrottle::ThrottleCheckResult result);

  // The throttle that holds the run, or null.
  NavigationThrottle* deferring_throttle() const { return deferring_; }

 private:
  // Runs the throttles from `next_index_` on.
  void ProcessFromNext();
  void Finish(NavigationThrottle::ThrottleCheckResult result);
  NavigationThrottle::ThrottleCheckResult Check(NavigationThrottle& throttle);

  std::vector<std::unique_ptr<NavigationThrottle>> throttles_;
  Event event_ = Event::kWillStartRequest;
  size_t next_index_ = 0;
  NavigationThrottle* deferring_ = nullptr;
  DoneCallback done_;
  base::WeakPtrFactory<NavigationThrottleRunner> weak_factory_{this};
};

}  // namespace content

#endif  // ENGINE_CONTENT_NAVIGATION_THROTTLE_RUNNER_H_
