// ExitCleanupObject: a native object that must not outlive the script environment of its process.
//
// Script-visible objects normally die with their wrapper, when the garbage collector frees it.
// Those still alive when the environment's loop ends (the main process after its main loop, a
// utility process after its script service) would then outlive the engine they talk to. Each one
// registers itself in the process's exit-cleanup list when it is made and leaves it when it is
// destroyed; DestroyExitCleanupObjects() deletes whatever is left, newest first, so that an object
// goes before the objects that existed when it was made (and that it may still refer to).
//
// Ownership: the list owns nothing until DestroyExitCleanupObjects() runs; until then an object is
// owned as usual (by its wrapper, or by whoever made it). Objects must therefore be heap objects
// that may be deleted through this base.
//
// Threading: the list is made on first use under a thread-safe one-time initialisation, and is
// otherwise used on the main thread only (the thread that runs the environment's script).
#ifndef SRC_BINDINGS_EXIT_CLEANUP_OBJECT_H_
#define SRC_BINDINGS_EXIT_CLEANUP_OBJECT_H_

#include <cstddef>

namespace brindlex {

class ExitCleanupObject {
 public:
  ExitCleanupObject(const ExitCleanupObject&) = delete;
  ExitCleanupObject& operator=(const ExitCleanupObject&) = delete;
  // Leaves the exit-cleanup list.
  virtual ~ExitCleanupObject();

 protected:
  // Joins the exit-cleanup list as its newest entry.
  ExitCleanupObject();
};

// Called once by the loop-ending step of the script engine environment, on the main thread:
// deletes the newest registered object until none is left. The list is read afresh after every
// deletion, so a destructor may delete other registered objects or register new ones.
void DestroyExitCleanupObjects();

// The number of objects in the list; for tests and diagnostics.
size_t GetExitCleanupObjectCountForTesting();

}  // namespace brindlex

#endif  // SRC_BINDINGS_EXIT_CLEANUP_OBJECT_H_
