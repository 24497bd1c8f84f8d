// What the embedder did with a keyboard event offered to it before the page.
//
// Threading: values.
#ifndef ENGINE_CONTENT_KEYBOARD_EVENT_PROCESSING_RESULT_H_
#define ENGINE_CONTENT_KEYBOARD_EVENT_PROCESSING_RESULT_H_

#include <cstdint>

namespace content {

enum class KeyboardEventProcessingResult : int32_t {
  // The embedder used the event; the page does not get it.
  kHandled = 0,
  // As kHandled, and the event's other listeners are not updated either.
  kHandledDontUpdateEvent = 1,
  // The page gets the event.
  kNotHandled = 2,
  // The page gets the event, and the embedder takes it as a shortcut when the page leaves it.
  kNotHandledIsShortcut = 3,
};

}  // namespace content

#endif  // ENGINE_CONTENT_KEYBOARD_EVENT_PROCESSING_RESULT_H_
