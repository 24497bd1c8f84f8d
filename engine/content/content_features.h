// The engine's optional features that embedders switch (base::FeatureList, feature_list.h).
//
// Threading: the records are constants; their state is read through base::FeatureList on any
// thread.
#ifndef ENGINE_CONTENT_CONTENT_FEATURES_H_
#define ENGINE_CONTENT_CONTENT_FEATURES_H_

#include <string>

#include "engine/base/feature_list.h"
#include "engine/base/feature_param.h"

namespace features {

// Keeps one renderer process started ahead of need, so that the next page starts sooner.
inline constexpr base::Feature kSpareRendererProcess{"SpareRendererProcess",
                                                     base::FEATURE_ENABLED_BY_DEFAULT};
// Lets a frameless window give its title-bar area to the page (the page draws the controls'
// surroundings).
inline constexpr base::Feature kWindowControlsOverlay{"WindowControlsOverlay",
                                                      base::FEATURE_DISABLED_BY_DEFAULT};

// The form-filling component: its two features, kept side by side as the component declares
// them. Suggestions from the component's server, and the upload of filled-in forms to it.
inline constexpr base::Feature kAutofillServerSuggestions{"AutofillServerSuggestions",
                                                          base::FEATURE_ENABLED_BY_DEFAULT};
inline constexpr base::Feature kAutofillFormUpload{"AutofillFormUpload",
                                                   base::FEATURE_ENABLED_BY_DEFAULT};

// The network service runs in the main process; off, it is taken to run in one of its own, which
// is handed what it cannot read itself (the encryption key of stored secrets).
inline constexpr base::Feature kNetworkServiceInProcess{"NetworkServiceInProcess",
                                                        base::FEATURE_ENABLED_BY_DEFAULT};

// Host names are resolved by the network service's own (stub) resolver, not the system's.
inline constexpr base::Feature kAsyncDns{"AsyncDns", base::FEATURE_DISABLED_BY_DEFAULT};
// DNS over HTTPS, through the servers of its "Templates" parameter (URL templates separated by
// white space); "Fallback" says whether plain DNS answers where they do not (secure-only when
// false).
inline constexpr base::Feature kDnsOverHttps{"DnsOverHttps", base::FEATURE_DISABLED_BY_DEFAULT};
inline constexpr base::FeatureParam<bool> kDnsOverHttpsFallbackParam{&kDnsOverHttps, "Fallback",
                                                                     true};
inline constexpr base::FeatureParam<std::string> kDnsOverHttpsTemplatesParam{&kDnsOverHttps,
                                                                             "Templates", ""};

// Lets the service workers of add-ons reach HID devices.
inline constexpr base::Feature kHidInAddOnServiceWorkers{"HidInAddOnServiceWorkers",
                                                         base::FEATURE_DISABLED_BY_DEFAULT};

}  // namespace features

#endif  // ENGINE_CONTENT_CONTENT_FEATURES_H_
