// ChildProcessSecurityPolicy: the process-wide record of what each child process (by its unique
// id) was granted beyond the default: the right to send system-exclusive MIDI messages, and the
// schemes it may request beyond the web's own. A process may request http(s), ws(s), data: and
// about: URLs; any other scheme (file: among them) only once granted. A process's grants go when
// the process is removed (Remove).
//
// Threading: UI thread.
#ifndef ENGINE_CONTENT_CHILD_PROCESS_SECURITY_POLICY_H_
#define ENGINE_CONTENT_CHILD_PROCESS_SECURITY_POLICY_H_

#include <map>
#include <set>
#include <string>

#include "engine/url/url.h"

namespace content {

class ChildProcessSecurityPolicy {
 public:
  static ChildProcessSecurityPolicy* GetInstance();

  void GrantSendMidiSysExMessage(int child_id) { midi_sysex_.insert(child_id); }
  bool CanSendMidiSysExMessage(int child_id) const { return midi_sysex_.count(child_id) != 0; }

  // `scheme` in lower case.
  void GrantRequestScheme(int child_id, const std::string& scheme);
  // False for an invalid URL.
  bool CanRequestURL(int child_id, const url::Url& url) const;

  void Remove(int child_id);

 private:
  std::set<int> midi_sysex_;
  std::map<int, std::set<std::string>> request_schemes_;
};

}  // namespace content

#endif  // ENGINE_CONTENT_CHILD_PROCESS_SECURITY_POLICY_H_
