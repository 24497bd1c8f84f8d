// The Notification script's native functions: a document's notifications sent to the main
// process (PageNotificationHost, engine/content/page_notification_interfaces.h, on a pipe the
// frame asks for on first use), and what the main process tells of each (its listener) handed
// back to the script of the context that showed it.
//
// Threading: render thread.
#ifndef ENGINE_RENDERER_NOTIFICATION_NATIVES_H_
#define ENGINE_RENDERER_NOTIFICATION_NATIVES_H_

#include <v8.h>

#include "engine/renderer/render_frame.h"

namespace content {

// show(title, body, tag, iconUrl, silent, requireInteraction) → the notification's token (a text
// unique in the process), undefined when nothing was sent;
// close(token); permission() → the PermissionStatus of "notifications" (0 granted, 1 denied,
// 2 prompt); requestPermission(id), answered later; setEvents(fn), the function that hears
// fn(kind, token, granted): kind 0 shown, 1 clicked, 2 closed (token a notification's), 3 a
// permission answer (token the request's id).
void AddNotificationNatives(v8::Local<v8::Context> context,
                            v8::Local<v8::Object> natives,
                            RenderFrame::NativeLink* link);

}  // namespace content

#endif  // ENGINE_RENDERER_NOTIFICATION_NATIVES_H_
