// CookieChangeNotifier: one session's listener of every cookie change in its default storage
// partition, fanned out to the callbacks that the session's script cookies object registers.
//
// It listens through the partition's cookie manager (engine/net/cookie_manager.h) on a pipe of its
// own. When that pipe disconnects (the network service restarted), it registers again at once, so
// that callers keep getting changes without doing anything. A session whose partition has no
// cookie manager never notifies.
//
// Callbacks run in the order they were added; one removed while a change is being handed out (its
// subscription destroyed, also by itself) is not run again.
//
// Ownership: the session context owns its notifier (SessionContext::GetCookieChangeNotifier) and
// outlives it; each subscription owns one registration and may outlive the notifier.
// Threading: UI thread.
#ifndef SRC_BROWSER_COOKIE_CHANGE_NOTIFIER_H_
#define SRC_BROWSER_COOKIE_CHANGE_NOTIFIER_H_

#include "engine/base/callback.h"
#include "engine/base/callback_list.h"
#include "engine/ipc/receiver.h"
#include "engine/net/cookie_change_listener.h"

namespace content {
class BrowserContext;
}  // namespace content

namespace brindlex {

class CookieChangeNotifier : public net::CookieChangeListener {
 public:
  using ChangeCallback = base::RepeatingCallback<void(const net::CookieChangeInfo& change)>;

  // Starts listening to `session`'s default partition; null listens to nothing. Needs the
  // process's IPC support.
  explicit CookieChangeNotifier(content::BrowserContext* session);
  CookieChangeNotifier(const CookieChangeNotifier&) = delete;
  CookieChangeNotifier& operator=(const CookieChangeNotifier&) = delete;
  // Must not run while a change is being handed out.
  ~CookieChangeNotifier() override;

  // Runs `callback` with every later change until the answer is destroyed.
  [[nodiscard]] base::CallbackListSubscription CookieChangeListenerAdd(ChangeCallback callback);

  // net::CookieChangeListener:
  void OnCookieChange(const net::CookieChangeInfo& change) override;

 private:
  void Subscribe();
  void Disconnected();

  content::BrowserContext* const session_;
  base::RepeatingCallbackList<void(const net::CookieChangeInfo&)> callbacks_;
  ipc::Receiver<net::CookieChangeListener> receiver_{this};
};

}  // namespace brindlex

#endif  // SRC_BROWSER_COOKIE_CHANGE_NOTIFIER_H_
