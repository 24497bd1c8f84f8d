/*
 * Backs a script class whose instances each hold one toolkit picture view. A script `new` reaches
 * the constructor callback, which makes the native object and hands it to the binding helper; the
 * one method on the prototype then passes an image's bitmap on to the toolkit view. The module
 * initialiser exports the class's constructor, building the template on the way if nothing has
 * asked for it yet.
 */
#include "src/api/picture_view_object.h"

#include <memory>

#include "engine/base/logging.h"
#include "engine/v8/arguments.h"
#include "engine/v8/converter.h"
#include "src/api/image_converter.h"
#include "src/bindings/object_template_builder.h"
#include "src/bindings/wrapper_binding.h"

namespace brindlex {

namespace {

void ConstructPictureView(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8_helpers::Arguments args(info);
  ArgumentToCallback(new PictureViewObject(), &args);
}

void BuildPrototype(v8::Isolate* isolate, v8::Local<v8::FunctionTemplate> class_template) {
  ScriptObjectTemplateBuilder(isolate, class_template->PrototypeTemplate(), kPictureViewTypeName)
      .SetMethod(kSetPictureName, &PictureViewObject::SetPicture);
}

}  // namespace

// static
v8::Local<v8::FunctionTemplate> PictureViewObject::GetClassTemplate(v8::Isolate* isolate) {
  return GetOrCreateClassTemplate(isolate, &kWrapperInfo, &ConstructPictureView, &BuildPrototype,
                                  ScriptView::GetClassTemplate(isolate));
}

// picture_view() depends on this argument: its static cast of view() has no type check, so the
// base must be given a PictureView.
PictureViewObject::PictureViewObject() : ScriptView(std::make_unique<views::PictureView>()) {}

void PictureViewObject::SetPicture(const gfx::MultiScaleImage& image) {
  // When view() is null the call does nothing, and script gets no error.
  if (views::PictureView* view = picture_view())
    view->SetPicture(image.AsBitmap());
}

void InitializePictureViewModule(v8::Local<v8::Object> exports,
                                 v8::Local<v8::Value> module,
                                 v8::Local<v8::Context> context,
                                 void* priv) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Function> constructor;
  // A missing constructor ends the process here, so the exports never lack the class.
  CHECK(PictureViewObject::GetClassTemplate(isolate)->GetFunction(context).ToLocal(&constructor))
      << "cannot make the picture view class ";
  exports
      ->CreateDataProperty(context, v8_helpers::StringToV8(isolate, kPictureViewTypeName),
                           constructor)
      .Check();
}

}  // namespace brindlex
