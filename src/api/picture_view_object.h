// PictureViewObject: a script view (script_view.h) that paints one picture, which script sets
// with kSetPictureName; it can then be placed in a window like any view. It owns its toolkit
// picture view, which goes with it.
//
//   const { ImageView, imageModule } = require('brindlex');
//   const view = new ImageView();
//   view.setImage('/path/logo.png');     // an image object, or the path of an image file
//
// Ownership: the wrapper owns it. Threading: UI thread of the main process.
#ifndef SRC_API_PICTURE_VIEW_OBJECT_H_
#define SRC_API_PICTURE_VIEW_OBJECT_H_

#include <node.h>
#include <v8.h>

#include "engine/ui/image.h"
#include "engine/ui/picture_view.h"
#include "src/api/script_view.h"

namespace brindlex {

class PictureViewObject : public ScriptView {
 public:
  static constexpr v8_helpers::WrapperInfo kWrapperInfo = {kPictureViewTypeName};

  // The class's template (inherits the plain view's), made and cached on the first call.
  static v8::Local<v8::FunctionTemplate> GetClassTemplate(v8::Isolate* isolate);

  PictureViewObject();

  // The image's bitmap becomes the picture (an empty image: an empty picture).
  void SetPicture(const gfx::MultiScaleImage& image);
  views::PictureView* picture_view() const { return static_cast<views::PictureView*>(view()); }
};

void InitializePictureViewModule(v8::Local<v8::Object> exports,
                                 v8::Local<v8::Value> module,
                                 v8::Local<v8::Context> context,
                                 void* priv);

}  // namespace brindlex

#endif  // SRC_API_PICTURE_VIEW_OBJECT_H_
