// The window module (kWindowModuleName): the main script's window class, with its two static
// functions.
//
//   const { BaseWindow } = process._linkedBinding('brindlex_base_window');
//   const win = new BaseWindow({ width: 400, height: 300, title: 'Notes' });
//   BaseWindow.fromId(win.id) === win;      // while the window is open
//   BaseWindow.getAllWindows();             // every open window
//
// docs/api/windows.md lists the class's members and events.
//
// Threading: UI thread of the main process, with a context entered.
#ifndef SRC_API_WINDOW_MODULE_H_
#define SRC_API_WINDOW_MODULE_H_

#include <node.h>
#include <v8.h>

namespace brindlex {

// The window class's template in `isolate`, made and cached on the first call; a page window's
// class inherits it. Needs the event-emitter prototype.
v8::Local<v8::FunctionTemplate> WindowClassTemplate(v8::Isolate* isolate);

void InitializeWindowModule(v8::Local<v8::Object> exports,
                            v8::Local<v8::Value> module,
                            v8::Local<v8::Context> context,
                            void* priv);

// Gives the built-in module table the initialiser; before the built-in modules are registered,
// in the main process only.
void RegisterWindowModule();

}  // namespace brindlex

#endif  // SRC_API_WINDOW_MODULE_H_
