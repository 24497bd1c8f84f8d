// Process: an owned handle on another process of this user, by which it can be ended. A pidfd on
// this platform, so the handle names the same process even once its id has been given to another.
//
//   base::Process child = base::Process::Open(pid);
//   if (child.IsValid() && child.Terminate(/*exit_code=*/0, /*wait=*/false))
//     base::EnsureProcessTerminated(std::move(child));
//
// The platform cannot give a process an exit code from outside: Terminate() ends it with SIGKILL,
// and whoever reaps it sees a process ended by that signal. The code is kept for the platforms that
// can.
//
// Threading: a value type, move-only; use from one thread at a time.
#ifndef ENGINE_BASE_PROCESS_H_
#define ENGINE_BASE_PROCESS_H_

namespace base {

class Process {
 public:
  // An invalid handle.
  Process() = default;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  Process(Process&& other) noexcept;
  Process& operator=(Process&& other) noexcept;
  ~Process();

  // A handle on the running process `pid`; invalid when there is none (or it has ended) or it
  // belongs to someone else.
  static Process Open(int pid);

  bool IsValid() const { return fd_ >= 0; }
  int Pid() const { return pid_; }
  // The pidfd, still owned by this object (readable once the process has ended); -1 when invalid.
  int Handle() const { return fd_; }

  // Ends the process. With `wait`, returns once it has ended (it need not have been reaped). False
  // when the handle is invalid or the system refused.
  bool Terminate(int exit_code, bool wait) const;

  // Lets go of the handle; the process is not touched.
  void Close();

 private:
  Process(int pid, int fd) : pid_(pid), fd_(fd) {}

  int pid_ = 0;
  int fd_ = -1;
};

// Makes sure `process` ends: a process that is still there is ended now. The handle is closed.
void EnsureProcessTerminated(Process process);

// A pipe for a child's standard stream: `*read_fd` is kept by the caller, `*write_fd` is handed to
// the child. Both are close-on-exec (a launch gives the child its end under the stream's number).
// False, with errno set and both -1, when the system refuses.
bool CreateStdioPipe(int* read_fd, int* write_fd);

}  // namespace base

#endif  // ENGINE_BASE_PROCESS_H_
