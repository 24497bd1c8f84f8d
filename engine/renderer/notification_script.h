// The web's Notification in documents (notification_script.cc): the constructor with its options,
// the static permission, requestPermission() with its promise and legacy callback, the show,
// click, close and error events with their handler properties, and close(). Shown through the
// main process (notification_natives.h) once the document's permission is "granted"; otherwise
// the notification fires error and nothing is sent.
//
// Threading: render thread.
#ifndef ENGINE_RENDERER_NOTIFICATION_SCRIPT_H_
#define ENGINE_RENDERER_NOTIFICATION_SCRIPT_H_

namespace renderer {

extern const char kNotificationScript[];

}  // namespace renderer

#endif  // ENGINE_RENDERER_NOTIFICATION_SCRIPT_H_
