// BrowserThread: the named threads of the main process, and the task runners that reach them.
//
//   content::BrowserThread::GetTaskRunnerForThread(content::BrowserThread::UI)
//       ->PostTask(FROM_HERE, base::BindOnce(&Thing::Finish, weak_thing));
//   DCHECK_CURRENTLY_ON(content::BrowserThread::UI);
//
// A thread has a name here only while a BrowserThread::ScopedRegistration for it lives: the
// browser main loop registers its UI thread (the one that runs all script of the main process)
// and the IO thread as it starts them, and ends the registrations as it stops them; tests register
// whatever runner plays the part. Before registration (and after it ends) the thread has no task
// runner and no thread is "currently on" it.
//
// Threading: every query may be made from any thread. A registration is made and destroyed on
// one thread (usually not the registered one), while no other thread is registering the same ID.
#ifndef ENGINE_CONTENT_BROWSER_THREAD_H_
#define ENGINE_CONTENT_BROWSER_THREAD_H_

#include <memory>

#include "engine/base/logging.h"
#include "engine/base/task_runner.h"

namespace content {

class BrowserThread {
 public:
  enum ID {
    // The main thread of the main process: windows, script, and everything that touches them.
    UI,
    // The thread that does the process's non-blocking I/O.
    IO,
    ID_COUNT,
  };

  // Names `task_runner`'s thread as `identifier` for the registration's life. Registering an ID
  // that is already registered is a fatal check.
  class ScopedRegistration {
   public:
    ScopedRegistration(ID identifier, std::shared_ptr<base::SingleThreadTaskRunner> task_runner);
    ScopedRegistration(const ScopedRegistration&) = delete;
    ScopedRegistration& operator=(const ScopedRegistration&) = delete;
    ~ScopedRegistration();

   private:
    const ID identifier_;
  };

  BrowserThread() = delete;

  // True when the calling thread is the registered thread `identifier`.
  static bool CurrentlyOn(ID identifier);
  // The registered thread's runner; null when `identifier` is not registered.
  static std::shared_ptr<base::SingleThreadTaskRunner> GetTaskRunnerForThread(ID identifier);
  static bool IsThreadInitialized(ID identifier);
  // "UI", "IO", for logs.
  static const char* GetThreadName(ID identifier);
};

}  // namespace content

#define DCHECK_CURRENTLY_ON(thread_identifier)                                            \
  DCHECK(::content::BrowserThread::CurrentlyOn(thread_identifier))                        \
      << "must run on the " << ::content::BrowserThread::GetThreadName(thread_identifier) \
      << " thread "

#endif  // ENGINE_CONTENT_BROWSER_THREAD_H_
