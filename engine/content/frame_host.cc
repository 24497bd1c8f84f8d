#include "engine/content/frame_host.h"

#include <map>

#include "engine/base/lock.h"

namespace content {

namespace {

// The process's live frames by global id. Frames live on the UI thread, but tests make them on
// threads of their own: the lock keeps the table whole either way.
struct LiveFrames {
  base::Lock lock;
  std::map<GlobalFrameId, FrameHost*> frames;
};

LiveFrames& GetLiveFrames() {
  static LiveFrames* const live_frames = new LiveFrames;
  return *live_frames;
}

}  // namespace

FrameHost::FrameHost(PageContents* page_contents, FrameHost* parent, GlobalFrameId id)
    : page_contents_(page_contents), parent_(parent), id_(id) {
  LiveFrames& live = GetLiveFrames();
  base::AutoLock hold(live.lock);
  live.frames[id_] = this;
}

FrameHost::~FrameHost() {
  LiveFrames& live = GetLiveFrames();
  base::AutoLock hold(live.lock);
  auto it = live.frames.find(id_);
  if (it != live.frames.end() && it->second == this)
    live.frames.erase(it);
}

FrameHost* FrameFromGlobalId(GlobalFrameId id) {
  LiveFrames& live = GetLiveFrames();
  base::AutoLock hold(live.lock);
  auto it = live.frames.find(id);
  return it == live.frames.end() ? nullptr : it->second;
}

}  // namespace content
