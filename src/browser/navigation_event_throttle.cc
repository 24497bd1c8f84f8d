#include "src/browser/navigation_event_throttle.h"

#include "engine/content/frame_host.h"
#include "engine/content/navigation_handle.h"
#include "engine/content/page_contents.h"
#include "engine/content/page_transition.h"
#include "src/browser/contents_object.h"

namespace brindlex {
namespace {

// The transitions a page can cause by itself: a link, a sub-frame's load, a form.
bool IsPageTriggerableTransition(uint32_t transition) {
  switch (transition & content::kPageTransitionCoreMask) {
    case content::kPageTransitionLink:
    case content::kPageTransitionAutoSubframe:
    case content::kPageTransitionManualSubframe:
    case content::kPageTransitionFormSubmit:
      return true;
    default:
      return false;
  }
}

}  // namespace

NavigationEventThrottle::NavigationEventThrottle(content::NavigationHandle* navigation)
    : content::NavigationThrottle(navigation) {}

NavigationEventThrottle::~NavigationEventThrottle() = default;

bool NavigationEventThrottle::IsPageInitiated() const {
  content::NavigationHandle* navigation = navigation_handle();
  if (navigation->IsRendererInitiated())
    return true;
  if (!IsPageTriggerableTransition(navigation->GetPageTransition()))
    return false;
  // A page that has a live document could have clicked the link or sent the form.
  content::FrameHost* main_frame = navigation->GetPageContents()->GetPrimaryMainFrame();
  return main_frame && main_frame->IsRenderFrameLive();
}

content::NavigationThrottle::ThrottleCheckResult NavigationEventThrottle::WillStartRequest() {
  content::NavigationHandle* navigation = navigation_handle();
  ContentsObject* contents_object = ContentsObjectFromPage(navigation->GetPageContents());
  if (!contents_object || !IsPageInitiated())
    return kProceed;
  // A listener may end the navigation (a stop, another load), and this throttle with it.
  base::WeakPtr<NavigationEventThrottle> self = weak_factory_.GetWeakPtr();
  const bool is_main_frame = navigation->IsInMainFrame();
  if (contents_object->EmitNavigationEvent(kFrameNavigationEvent, navigation))
    return kCancel;
  if (!self || !is_main_frame)
    return kProceed;
  // The listeners may have closed the page's contents object.
  contents_object = ContentsObjectFromPage(navigation->GetPageContents());
  if (contents_object && contents_object->EmitNavigationEvent(kWillNavigateEvent, navigation))
    return kCancel;
  return kProceed;
}

content::NavigationThrottle::ThrottleCheckResult NavigationEventThrottle::WillRedirectRequest() {
  content::NavigationHandle* navigation = navigation_handle();
  ContentsObject* contents_object = ContentsObjectFromPage(navigation->GetPageContents());
  if (!contents_object)
    return kProceed;
  return contents_object->EmitNavigationEvent(kWillRedirectEvent, navigation) ? kCancel : kProceed;
}

const char* NavigationEventThrottle::GetNameForLogging() {
  return "NavigationEventThrottle";
}

}  // namespace brindlex
