// The extension layer's view type of a page: what kind of extension view a page is, as the layer
// marks the pages it makes. Pages it did not make carry kNone.
//
// Threading: UI thread.
#ifndef ENGINE_EXTENSIONS_VIEW_TYPE_H_
#define ENGINE_EXTENSIONS_VIEW_TYPE_H_

#include <cstdint>

namespace content {
class PageContents;
}

namespace extensions {

// The values are the layer's; other values name its other views (popups, panels, ...).
enum class ViewType : int32_t {
  kNone = 0,
  kBackgroundPage = 4,
};

// kNone for a null page and for pages the layer never marked.
ViewType GetViewType(const content::PageContents* page);
void SetViewType(content::PageContents* page, ViewType type);

}  // namespace extensions

#endif  // ENGINE_EXTENSIONS_VIEW_TYPE_H_
