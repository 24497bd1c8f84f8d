// The platform's dialogs for the browser process core: the message boxes of pages' script dialogs
// and the save dialogs of downloads. The main process registers them once at start-up, before any
// page can ask; until then the core answers such dialogs as cancelled.
//
// Threading: main thread.
#ifndef SRC_PLATFORM_WIN_DIALOG_RUNNERS_H_
#define SRC_PLATFORM_WIN_DIALOG_RUNNERS_H_

namespace brindlex {

void RegisterPlatformDialogRunners();

}  // namespace brindlex

#endif  // SRC_PLATFORM_WIN_DIALOG_RUNNERS_H_
