// HostZoomMap: the zoom levels of one storage partition's pages: a level per host (and, where one
// is set, per scheme and host), a default level for every other host, and temporary levels, each
// for one main frame only, which the map never keeps for a host. Every change is announced to the
// subscribers (ZoomLevelChange), temporary ones included, so that each page of a host can follow.
//
//   HostZoomMap* map = HostZoomMap::GetForPage(page);
//   base::CallbackListSubscription subscription = map->AddZoomLevelChangedCallback(...);
//   map->SetZoomLevelForHost("example.com", 2.0);   // every page of example.com follows
//   double level = map->GetZoomLevel(page);
//
// Levels are the engine's logarithmic levels (page_zoom.h).
//
// Ownership: the storage partition owns its map (storage_partition.h), and pages of no browser
// context share one map of the process; a map outlives the pages it serves. Subscriptions may
// outlive the map. Threading: UI thread.
#ifndef ENGINE_CONTENT_HOST_ZOOM_MAP_H_
#define ENGINE_CONTENT_HOST_ZOOM_MAP_H_

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "engine/base/callback.h"
#include "engine/base/callback_list.h"
#include "engine/content/frame_host.h"

namespace url {
class Url;
}

namespace content {

class PageContents;

class HostZoomMap {
 public:
  enum class ZoomLevelChangeMode : int32_t {
    kHostZoomLevel = 0,
    kSchemeAndHostZoomLevel = 1,
    kTemporaryZoomLevel = 2,
  };

  // One change, as the subscribers hear it. `host` is the host whose level changed (for a
  // temporary level, the host the frame shows); `scheme` is set for kSchemeAndHostZoomLevel only.
  struct ZoomLevelChange {
    ZoomLevelChangeMode mode = ZoomLevelChangeMode::kHostZoomLevel;
    std::string host;
    std::string scheme;
    double zoom_level = 0;
  };
  using ZoomLevelChangedCallback = base::RepeatingCallback<void(const ZoomLevelChange&)>;

  // What error pages are kept under: they have no host of their own.
  static constexpr char kErrorPageHost[] = "error-page";

  HostZoomMap();
  HostZoomMap(const HostZoomMap&) = delete;
  HostZoomMap& operator=(const HostZoomMap&) = delete;
  ~HostZoomMap();

  // The map of the partition that serves `page`.
  static HostZoomMap* GetForPage(PageContents* page);
  // What a URL's level is kept under: its host, or its whole text when it has none (a file: URL).
  static std::string GetHostForUrl(const url::Url& url);

  double GetDefaultZoomLevel() const { return default_zoom_level_; }
  // Hosts without a level of their own follow; no subscriber is told.
  void SetDefaultZoomLevel(double level) { default_zoom_level_ = level; }

  // The scheme-and-host level when one is set, else the host's, else the default.
  double GetZoomLevelForHostAndScheme(const std::string& scheme, const std::string& host) const;
  // Whether a scheme-and-host or a host level is set.
  bool HasZoomLevel(const std::string& scheme, const std::string& host) const;
  // A level equal to the default removes the host's own: the host follows the default from then.
  void SetZoomLevelForHost(const std::string& host, double level);
  void SetZoomLevelForHostAndScheme(const std::string& scheme,
                                    const std::string& host,
                                    double level);

  bool UsesTemporaryZoomLevel(GlobalFrameId main_frame) const;
  double GetTemporaryZoomLevel(GlobalFrameId main_frame) const;
  void SetTemporaryZoomLevel(GlobalFrameId main_frame, double level);
  // Nothing when the frame has none.
  void ClearTemporaryZoomLevel(GlobalFrameId main_frame);

  // The level `page` shows: its main frame's temporary level when it has one, else the level of
  // its last committed URL (the default before anything committed).
  double GetZoomLevel(PageContents* page) const;

  // Error pages keep the default level; the subscribers hear it again, so that a page that now
  // shows one takes it.
  void RefreshErrorPageZoomLevel();

  [[nodiscard]] base::CallbackListSubscription AddZoomLevelChangedCallback(
      ZoomLevelChangedCallback callback);

 private:
  void Notify(ZoomLevelChange change);
  // Temporary levels of frames that went are of no use to anybody.
  void DropTemporaryLevelsOfGoneFrames();

  double default_zoom_level_ = 0;
  std::map<std::string, double> host_levels_;
  std::map<std::pair<std::string, std::string>, double> scheme_host_levels_;
  std::map<GlobalFrameId, double> temporary_levels_;
  base::RepeatingCallbackList<void(const ZoomLevelChange&)> callbacks_;
};

}  // namespace content

#endif  // ENGINE_CONTENT_HOST_ZOOM_MAP_H_
