#include "engine/sandbox/system_call_policy.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/prctl.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <memory>

namespace sandbox {

namespace {

// The kernel's own flag values, for filters on the arguments (the libc headers may lack them).
constexpr uint64_t kCloneThread = CLONE_THREAD;
constexpr uint64_t kAtEmptyPath = AT_EMPTY_PATH;

// What the process does with what it holds: its descriptors, its memory, its threads, the time.
// Calls whose names this architecture lacks resolve to no number and are simply not added (a
// call missing from the filter is refused, never allowed).
constexpr int kAllowed[] = {
    // Descriptors it holds or makes for itself.
    SCMP_SYS(read),
    SCMP_SYS(write),
    SCMP_SYS(readv),
    SCMP_SYS(writev),
    SCMP_SYS(pread64),
    SCMP_SYS(pwrite64),
    SCMP_SYS(preadv),
    SCMP_SYS(pwritev),
    SCMP_SYS(preadv2),
    SCMP_SYS(pwritev2),
    SCMP_SYS(lseek),
    SCMP_SYS(close),
    SCMP_SYS(dup),
    SCMP_SYS(dup2),
    SCMP_SYS(dup3),
    SCMP_SYS(fcntl),
    SCMP_SYS(fstat),
    SCMP_SYS(fstatfs),
    SCMP_SYS(ftruncate),
    SCMP_SYS(fallocate),
    SCMP_SYS(fsync),
    SCMP_SYS(fdatasync),
    SCMP_SYS(flock),
    SCMP_SYS(getdents64),
    SCMP_SYS(poll),
    SCMP_SYS(ppoll),
    SCMP_SYS(select),
    SCMP_SYS(pselect6),
    SCMP_SYS(epoll_create),
    SCMP_SYS(epoll_create1),
    SCMP_SYS(epoll_ctl),
    SCMP_SYS(epoll_wait),
    SCMP_SYS(epoll_pwait),
    SCMP_SYS(epoll_pwait2),
    SCMP_SYS(eventfd),
    SCMP_SYS(eventfd2),
    SCMP_SYS(pipe),
    SCMP_SYS(pipe2),
    SCMP_SYS(memfd_create),
    SCMP_SYS(timerfd_create),
    SCMP_SYS(timerfd_settime),
    SCMP_SYS(timerfd_gettime),
    // Sockets it was handed or paired itself (never new ones that reach out).
    SCMP_SYS(sendmsg),
    SCMP_SYS(recvmsg),
    SCMP_SYS(sendto),
    SCMP_SYS(recvfrom),
    SCMP_SYS(sendmmsg),
    SCMP_SYS(recvmmsg),
    SCMP_SYS(shutdown),
    SCMP_SYS(getsockopt),
    SCMP_SYS(setsockopt),
    SCMP_SYS(getsockname),
    SCMP_SYS(getpeername),
    // Memory.
    SCMP_SYS(brk),
    SCMP_SYS(mmap),
    SCMP_SYS(munmap),
    SCMP_SYS(mprotect),
    SCMP_SYS(mremap),
    SCMP_SYS(madvise),
    SCMP_SYS(msync),
    SCMP_SYS(mlock),
    SCMP_SYS(munlock),
    SCMP_SYS(mincore),
    SCMP_SYS(membarrier),
    SCMP_SYS(pkey_alloc),
    SCMP_SYS(pkey_free),
    SCMP_SYS(pkey_mprotect),
    // Threads and their synchronisation.
    SCMP_SYS(futex),
    SCMP_SYS(futex_waitv),
    SCMP_SYS(set_robust_list),
    SCMP_SYS(get_robust_list),
    SCMP_SYS(rseq),
    SCMP_SYS(set_tid_address),
    SCMP_SYS(sched_yield),
    SCMP_SYS(sched_getaffinity),
    SCMP_SYS(sched_getparam),
    SCMP_SYS(sched_getscheduler),
    SCMP_SYS(sched_get_priority_max),
    SCMP_SYS(sched_get_priority_min),
    SCMP_SYS(arch_prctl),
    // Signals it handles.
    SCMP_SYS(rt_sigaction),
    SCMP_SYS(rt_sigprocmask),
    SCMP_SYS(rt_sigreturn),
    SCMP_SYS(rt_sigpending),
    SCMP_SYS(rt_sigtimedwait),
    SCMP_SYS(rt_sigsuspend),
    SCMP_SYS(sigaltstack),
    SCMP_SYS(restart_syscall),
    SCMP_SYS(pause),
    // Time.
    SCMP_SYS(clock_gettime),
    SCMP_SYS(clock_getres),
    SCMP_SYS(clock_nanosleep),
    SCMP_SYS(nanosleep),
    SCMP_SYS(gettimeofday),
    SCMP_SYS(time),
    SCMP_SYS(getitimer),
    SCMP_SYS(setitimer),
    // Its own identity and the machine's size.
    SCMP_SYS(getpid),
    SCMP_SYS(gettid),
    SCMP_SYS(getppid),
    SCMP_SYS(getuid),
    SCMP_SYS(geteuid),
    SCMP_SYS(getgid),
    SCMP_SYS(getegid),
    SCMP_SYS(getresuid),
    SCMP_SYS(getresgid),
    SCMP_SYS(getgroups),
    SCMP_SYS(uname),
    SCMP_SYS(sysinfo),
    SCMP_SYS(getrusage),
    SCMP_SYS(times),
    SCMP_SYS(getrlimit),
    SCMP_SYS(getrandom),
    SCMP_SYS(getcwd),
    SCMP_SYS(exit),
    SCMP_SYS(exit_group),
};

// Calls that name a path, or change what the process is scheduled with: refused with EPERM, so
// that code looking for an optional file (a configuration, a locale) goes on without it.
constexpr int kRefusedWithEperm[] = {
    SCMP_SYS(open),
    SCMP_SYS(openat),
    SCMP_SYS(openat2),
    SCMP_SYS(creat),
    SCMP_SYS(stat),
    SCMP_SYS(lstat),
    SCMP_SYS(access),
    SCMP_SYS(faccessat),
    SCMP_SYS(faccessat2),
    SCMP_SYS(readlink),
    SCMP_SYS(readlinkat),
    SCMP_SYS(mkdir),
    SCMP_SYS(mkdirat),
    SCMP_SYS(rmdir),
    SCMP_SYS(unlink),
    SCMP_SYS(unlinkat),
    SCMP_SYS(rename),
    SCMP_SYS(renameat),
    SCMP_SYS(renameat2),
    SCMP_SYS(link),
    SCMP_SYS(linkat),
    SCMP_SYS(symlink),
    SCMP_SYS(symlinkat),
    SCMP_SYS(chmod),
    SCMP_SYS(fchmod),
    SCMP_SYS(fchmodat),
    SCMP_SYS(chown),
    SCMP_SYS(lchown),
    SCMP_SYS(fchown),
    SCMP_SYS(fchownat),
    SCMP_SYS(utime),
    SCMP_SYS(utimes),
    SCMP_SYS(utimensat),
    SCMP_SYS(futimesat),
    SCMP_SYS(truncate),
    SCMP_SYS(chdir),
    SCMP_SYS(fchdir),
    SCMP_SYS(statfs),
    SCMP_SYS(mknod),
    SCMP_SYS(mknodat),
    SCMP_SYS(getxattr),
    SCMP_SYS(lgetxattr),
    SCMP_SYS(fgetxattr),
    SCMP_SYS(listxattr),
    SCMP_SYS(llistxattr),
    SCMP_SYS(inotify_init),
    SCMP_SYS(inotify_init1),
    SCMP_SYS(inotify_add_watch),
    SCMP_SYS(setpriority),
    SCMP_SYS(getpriority),
    SCMP_SYS(sched_setaffinity),
    SCMP_SYS(sched_setscheduler),
    SCMP_SYS(sched_setparam),
    SCMP_SYS(wait4),
    SCMP_SYS(waitid),
};

// Terminal and descriptor queries a library makes of its standard streams. Any other request
// ends the process: what an ioctl could do to a terminal it inherited (typing into it, above
// all) is no business of a page.
constexpr unsigned long kAllowedIoctls[] = {TCGETS, FIONREAD, FIONBIO, FIOCLEX, FIONCLEX};

// What a thread may ask of prctl: its name, its death signal, its dump flag, names of its
// memory. Anything else (capabilities, the filter itself, the process's tracer) ends it.
constexpr int kAllowedPrctls[] = {PR_SET_NAME,      PR_GET_NAME,        PR_SET_PDEATHSIG,
                                  PR_GET_PDEATHSIG, PR_GET_DUMPABLE,    PR_SET_DUMPABLE,
                                  PR_SET_VMA,       PR_GET_TIMERSLACK,  PR_SET_TIMERSLACK,
                                  PR_GET_SECCOMP,   PR_GET_NO_NEW_PRIVS};

struct FilterDeleter {
  void operator()(scmp_filter_ctx filter) const { seccomp_release(filter); }
};
using Filter = std::unique_ptr<void, FilterDeleter>;

class PolicyBuilder {
 public:
  explicit PolicyBuilder(scmp_filter_ctx filter) : filter_(filter) {}

  // A call missing on this architecture is not an error: it cannot be made here either.
  void Add(uint32_t action, int call, unsigned count = 0, const scmp_arg_cmp* arguments = nullptr) {
    if (call < 0)
      return;
    const int result = seccomp_rule_add_array(filter_, action, call, count, arguments);
    if (result != 0 && result != -EDOM && first_error_ == 0)
      first_error_ = result;
  }
  void Add(uint32_t action, int call, scmp_arg_cmp argument) { Add(action, call, 1, &argument); }
  void Add(uint32_t action, int call, scmp_arg_cmp first, scmp_arg_cmp second) {
    const scmp_arg_cmp arguments[] = {first, second};
    Add(action, call, 2, arguments);
  }

  int first_error() const { return first_error_; }

 private:
  scmp_filter_ctx filter_;
  int first_error_ = 0;
};

void AddRules(PolicyBuilder& policy) {
  const uint64_t self = static_cast<uint64_t>(::getpid());
  const uint32_t refuse = SCMP_ACT_ERRNO(EPERM);
  for (int call : kAllowed)
    policy.Add(SCMP_ACT_ALLOW, call);
  for (int call : kRefusedWithEperm)
    policy.Add(refuse, call);

  // Threads, but no new process: a clone without CLONE_THREAD falls to the default action. The
  // newer clone3 takes its flags in memory a filter cannot read: "not here" makes the C library
  // fall back to clone.
  policy.Add(SCMP_ACT_ALLOW, SCMP_SYS(clone),
             SCMP_A0(SCMP_CMP_MASKED_EQ, kCloneThread, kCloneThread));
  policy.Add(SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3));

  // fstat() is fstatat() on an empty path here; a path beside the flag resolves in the empty
  // root, where the namespaces give one.
  policy.Add(SCMP_ACT_ALLOW, SCMP_SYS(newfstatat),
             SCMP_A3(SCMP_CMP_MASKED_EQ, kAtEmptyPath, kAtEmptyPath));
  policy.Add(refuse, SCMP_SYS(newfstatat), SCMP_A3(SCMP_CMP_MASKED_EQ, kAtEmptyPath, 0));
  policy.Add(SCMP_ACT_ALLOW, SCMP_SYS(statx),
             SCMP_A2(SCMP_CMP_MASKED_EQ, kAtEmptyPath, kAtEmptyPath));
  policy.Add(refuse, SCMP_SYS(statx), SCMP_A2(SCMP_CMP_MASKED_EQ, kAtEmptyPath, 0));

  // Signals and reads of memory, to itself only.
  policy.Add(SCMP_ACT_ALLOW, SCMP_SYS(kill), SCMP_A0(SCMP_CMP_EQ, self));
  policy.Add(refuse, SCMP_SYS(kill), SCMP_A0(SCMP_CMP_NE, self));
  policy.Add(SCMP_ACT_ALLOW, SCMP_SYS(tgkill), SCMP_A0(SCMP_CMP_EQ, self));
  policy.Add(refuse, SCMP_SYS(tgkill), SCMP_A0(SCMP_CMP_NE, self));
  policy.Add(SCMP_ACT_ALLOW, SCMP_SYS(process_vm_readv), SCMP_A0(SCMP_CMP_EQ, self));

  // Its own limits, read only.
  policy.Add(SCMP_ACT_ALLOW, SCMP_SYS(prlimit64), SCMP_A0(SCMP_CMP_EQ, 0), SCMP_A2(SCMP_CMP_EQ, 0));
  policy.Add(SCMP_ACT_ALLOW, SCMP_SYS(prlimit64), SCMP_A0(SCMP_CMP_EQ, self),
             SCMP_A2(SCMP_CMP_EQ, 0));

  // A pair of connected local sockets, as a new channel is made; no socket of any other kind.
  policy.Add(SCMP_ACT_ALLOW, SCMP_SYS(socketpair), SCMP_A0(SCMP_CMP_EQ, AF_UNIX));

  for (unsigned long request : kAllowedIoctls)
    policy.Add(SCMP_ACT_ALLOW, SCMP_SYS(ioctl), SCMP_A1(SCMP_CMP_EQ, request));
  for (int option : kAllowedPrctls)
    policy.Add(SCMP_ACT_ALLOW, SCMP_SYS(prctl),
               SCMP_A0(SCMP_CMP_EQ, static_cast<uint64_t>(option)));
}

}  // namespace

bool KernelSupportsSystemCallFilter() {
  // Asking for the mode of a kernel without filters fails with EINVAL.
  return ::prctl(PR_GET_SECCOMP, 0, 0, 0, 0) >= 0;
}

bool EngageSystemCallFilter(std::string* error) {
  // Everything not named above ends the process: no code path can fall through to a call the
  // policy forgot.
  Filter filter(seccomp_init(SCMP_ACT_KILL_PROCESS));
  if (!filter) {
    *error = "the system-call filter could not be made";
    return false;
  }
  PolicyBuilder policy(filter.get());
  AddRules(policy);
  // The threads that exist already take the filter too; and no program it might start could
  // gain rights through set-user-id bits.
  if (const int result = seccomp_attr_set(filter.get(), SCMP_FLTATR_CTL_TSYNC, 1); result != 0) {
    *error = std::string("the filter cannot cover every thread: ") + std::strerror(-result);
    return false;
  }
  if (policy.first_error() != 0) {
    *error = std::string("the system-call policy could not be built: ") +
             std::strerror(-policy.first_error());
    return false;
  }
  if (const int result = seccomp_load(filter.get()); result != 0) {
    *error = std::string("the kernel refused the system-call filter: ") + std::strerror(-result);
    return false;
  }
  return true;
}

}  // namespace sandbox
