// The platform's parts that the layers below it reach through hooks: the message boxes of pages'
// script dialogs, the save dialogs of downloads, pages' file choosers, and the shell's thumbnails
// of files for the image module. The main process registers them once at start-up, before any
// page or script can ask; until then the core answers such dialogs as cancelled and the image
// module decodes thumbnails itself.
//
// Threading: main thread.
#ifndef SRC_PLATFORM_WIN_DIALOG_RUNNERS_H_
#define SRC_PLATFORM_WIN_DIALOG_RUNNERS_H_

namespace brindlex {

void RegisterPlatformDialogRunners();

}  // namespace brindlex

#endif  // SRC_PLATFORM_WIN_DIALOG_RUNNERS_H_
