// The contents module (kContentsModuleName) and the frame module (kFrameModuleName): the main
// script's way to the contents and frame objects.
//
//   const { WebContents, fromId, getAllWebContents } =
//       process._linkedBinding('brindlex_web_contents');
//   const contents = new WebContents({ show: false });
//   contents.on('did-finish-load', () => ...);
//   contents.loadURL('file:///...');
//
// Provisional: the class carries the few members that scripts need to make a page, load it and
// follow its events; docs/api/contents.md lists them.
// TODO: the full script interface of the contents object.
//
// Threading: UI thread of the main process, with a context entered.
#ifndef SRC_API_CONTENTS_MODULE_H_
#define SRC_API_CONTENTS_MODULE_H_

#include <node.h>
#include <v8.h>

namespace brindlex {

// The contents object's class template in `isolate`, made and cached on the first call. Needs
// the event-emitter prototype.
v8::Local<v8::FunctionTemplate> ContentsClassTemplate(v8::Isolate* isolate);

void InitializeContentsModule(v8::Local<v8::Object> exports,
                              v8::Local<v8::Value> module,
                              v8::Local<v8::Context> context,
                              void* priv);

// Gives the built-in module table the two initialisers; before the built-in modules are
// registered, in the main process only.
void RegisterContentsModules();
// Gives context-menu details their "frame" key (src/bindings/context_menu_converter.h); part of
// RegisterContentsModules().
void InstallContextMenuFrameGetter();

}  // namespace brindlex

#endif  // SRC_API_CONTENTS_MODULE_H_
