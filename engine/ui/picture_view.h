// PictureView: a view that paints one picture. Its preferred size is the picture's; a new picture
// of another size tells the parent to lay out again, one of the same size only repaints.
//
// Ownership: whoever made it, or its parent (views own their children unless owned by their
// client). Threading: UI thread.
#ifndef ENGINE_UI_PICTURE_VIEW_H_
#define ENGINE_UI_PICTURE_VIEW_H_

#include "engine/ui/bitmap.h"
#include "engine/ui/view.h"

namespace views {

class PictureView : public View {
 public:
  PictureView() = default;

  // An empty bitmap empties the picture.
  void SetPicture(gfx::Bitmap picture);
  const gfx::Bitmap& picture() const { return picture_; }

  // View:
  gfx::Size GetPreferredSize() const override;
  const char* GetClassName() const override { return "PictureView"; }

 private:
  gfx::Bitmap picture_;
};

}  // namespace views

#endif  // ENGINE_UI_PICTURE_VIEW_H_
