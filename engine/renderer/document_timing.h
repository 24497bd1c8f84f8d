// DocumentTiming: the clock of a document's performance timeline: its time origin (when the
// navigation that made the document committed, on the monotonic clock and the wall clock) and
// the resources the document loaded, with when each load began and ended.
//
// Threading: render thread; owned by the RenderFrame whose document it times.
#ifndef ENGINE_RENDERER_DOCUMENT_TIMING_H_
#define ENGINE_RENDERER_DOCUMENT_TIMING_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/time.h"

namespace content {

struct ResourceTiming {
  std::string url;
  // What asked for it, as a page's resource entries name it: "script", "link", "other".
  std::string initiator_type;
  base::TimeTicks start;
  base::TimeTicks end;
  uint64_t body_size = 0;
  // 0 when the load failed before a response.
  int status = 0;
};

class DocumentTiming {
 public:
  // A new document's timeline starts now, with no resources.
  void Start();

  base::TimeTicks origin() const { return origin_; }
  // The origin as milliseconds since the Unix epoch.
  double OriginSinceUnixEpochMs() const { return origin_wall_ms_; }
  // Milliseconds from the origin to `when`.
  double MillisecondsSinceOrigin(base::TimeTicks when) const;

  void AddResource(ResourceTiming timing) { resources_.push_back(std::move(timing)); }
  const std::vector<ResourceTiming>& resources() const { return resources_; }

 private:
  base::TimeTicks origin_ = base::TimeTicks::Now();
  double origin_wall_ms_ = base::Time::Now().ToJsTime();
  std::vector<ResourceTiming> resources_;
};

}  // namespace content

#endif  // ENGINE_RENDERER_DOCUMENT_TIMING_H_
