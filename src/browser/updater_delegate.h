// The process's slot for the event delegate of the script's auto-updater: the updater object
// sets itself when it is made and clears the slot when it goes, so that the platform's update
// events reach the one object that lives.
//
// The slot does not own the delegate. Threading: UI thread.
#ifndef SRC_BROWSER_UPDATER_DELEGATE_H_
#define SRC_BROWSER_UPDATER_DELEGATE_H_

namespace brindlex {

// TODO: the update events (checking, available, downloaded, error), with the auto-updater object.
class UpdaterEventDelegate {
 protected:
  virtual ~UpdaterEventDelegate() = default;
};

// UpdaterSetDelegate: null empties the slot.
void UpdaterSetDelegate(UpdaterEventDelegate* delegate);
// Null while no updater object lives.
UpdaterEventDelegate* UpdaterGetDelegate();

}  // namespace brindlex

#endif  // SRC_BROWSER_UPDATER_DELEGATE_H_
