// A child process of the application ends with the process that started it, also when its own
// main thread is busy or hung and never reads its channel's close: the kernel ends it once its
// parent is gone.
//
// Threading: the child's primary thread, first thing in its main. The parent must have started
// the child from its own primary thread, whose end is the parent's end.
#ifndef ENGINE_CONTENT_PARENT_PROCESS_WATCH_H_
#define ENGINE_CONTENT_PARENT_PROCESS_WATCH_H_

namespace content {

// Asks for this process to be killed when its parent ends; ends it at once when the parent has
// already gone.
void EndWithParentProcess();

}  // namespace content

#endif  // ENGINE_CONTENT_PARENT_PROCESS_WATCH_H_
