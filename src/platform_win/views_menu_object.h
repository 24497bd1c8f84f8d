// ViewsMenuObject: the script menu of this platform. Its popups are the toolkit's context menus
// (engine/ui/menu_runner.h) over a window's widget, one running popup per window: a second popup
// over the same window closes the first. A popup's completion runs once, when it closes, unless
// the menu went first (destroying the menu closes its popups without running them).
//
// Ownership: like every MenuObject, owned by its wrapper; it owns its popups' runners.
// Threading: the main process's UI thread.
#ifndef SRC_PLATFORM_WIN_VIEWS_MENU_OBJECT_H_
#define SRC_PLATFORM_WIN_VIEWS_MENU_OBJECT_H_

#include <cstdint>
#include <map>
#include <memory>

#include "engine/base/weak_ptr.h"
#include "src/api/menu_object.h"

namespace brindlex {

class ViewsMenuObject : public MenuObject {
 public:
  // The menu module's factory.
  static MenuObject* Create();

  ViewsMenuObject(const ViewsMenuObject&) = delete;
  ViewsMenuObject& operator=(const ViewsMenuObject&) = delete;
  ~ViewsMenuObject() override;

  // MenuObject:
  void ShowPopupAt(WindowObject* window,
                   int32_t x,
                   int32_t y,
                   int32_t positioning_item,
                   content::ContextMenuParams::SourceType source_type,
                   base::OnceClosure closed) override;
  void ClosePopupAt(int32_t window_id) override;

 private:
  class Popup;

  ViewsMenuObject();
  void OnPopupClosed(int32_t window_id, base::OnceClosure closed);

  std::map<int32_t, std::unique_ptr<Popup>> popups_;
  base::WeakPtrFactory<ViewsMenuObject> weak_factory_{this};
};

}  // namespace brindlex

#endif  // SRC_PLATFORM_WIN_VIEWS_MENU_OBJECT_H_
