// ViewsDelegate: the process-wide embedder hook of the toolkit. The embedder installs one; the
// toolkit asks it before every widget is initialised.
//
// Ownership: the embedder owns it; it unregisters itself when destroyed. Threading: UI thread.
#ifndef ENGINE_UI_VIEWS_DELEGATE_H_
#define ENGINE_UI_VIEWS_DELEGATE_H_

#include "engine/ui/widget.h"

namespace views {

class ViewsDelegate {
 public:
  // The installed delegate, or null.
  static ViewsDelegate* GetInstance();

  ViewsDelegate(const ViewsDelegate&) = delete;
  ViewsDelegate& operator=(const ViewsDelegate&) = delete;
  virtual ~ViewsDelegate();

  // May set `params->native_widget` (made for `widget`).
  virtual void OnBeforeWidgetInit(Widget::InitParams* params, Widget* widget) {}

 protected:
  // Installs this delegate (one at a time).
  ViewsDelegate();
};

}  // namespace views

#endif  // ENGINE_UI_VIEWS_DELEGATE_H_
