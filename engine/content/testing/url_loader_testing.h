// Test helper: one load through a URL loader factory, waited for on the current thread's loop.
//
// Threading: the thread whose task executor the factory answers on; runs that loop until the
// answer comes.
#ifndef ENGINE_CONTENT_TESTING_URL_LOADER_TESTING_H_
#define ENGINE_CONTENT_TESTING_URL_LOADER_TESTING_H_

#include <optional>
#include <utility>

#include "engine/base/callback.h"
#include "engine/base/run_loop.h"
#include "engine/content/url_loader_factory.h"

namespace content::testing {

// The factory's answer to `request`; an empty result if the loop ended without one.
inline URLLoaderResult LoadAndWait(URLLoaderFactory& factory, const ResourceRequest& request) {
  std::optional<URLLoaderResult> answer;
  base::RunLoop run_loop;
  factory.Load(request, base::BindOnce(
                            [](std::optional<URLLoaderResult>* answer, base::OnceClosure quit,
                               URLLoaderResult result) {
                              *answer = std::move(result);
                              std::move(quit).Run();
                            },
                            &answer, run_loop.QuitClosure()));
  run_loop.Run();
  return std::move(answer).value_or(URLLoaderResult());
}

}  // namespace content::testing

#endif  // ENGINE_CONTENT_TESTING_URL_LOADER_TESTING_H_
