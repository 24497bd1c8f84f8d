// ChildProcessSecurityPolicy: the process-wide record of what each child process (by its unique
// id) was granted beyond the default: today the right to send system-exclusive MIDI messages.
// A process's grants go when the process is removed (Remove).
//
// Threading: UI thread.
#ifndef ENGINE_CONTENT_CHILD_PROCESS_SECURITY_POLICY_H_
#define ENGINE_CONTENT_CHILD_PROCESS_SECURITY_POLICY_H_

#include <set>

namespace content {

class ChildProcessSecurityPolicy {
 public:
  static ChildProcessSecurityPolicy* GetInstance();

  void GrantSendMidiSysExMessage(int child_id) { midi_sysex_.insert(child_id); }
  bool CanSendMidiSysExMessage(int child_id) const { return midi_sysex_.count(child_id) != 0; }
  void Remove(int child_id) { midi_sysex_.erase(child_id); }

 private:
  std::set<int> midi_sysex_;
};

}  // namespace content

#endif  // ENGINE_CONTENT_CHILD_PROCESS_SECURITY_POLICY_H_
