#include "src/bindings/exit_cleanup_object.h"

#include <algorithm>
#include <vector>

namespace brindlex {
namespace {

// Registration order, oldest first. Never destroyed: objects may unregister during static
// destruction at process exit.
std::vector<ExitCleanupObject*>& ExitCleanupList() {
  static std::vector<ExitCleanupObject*>* const list = new std::vector<ExitCleanupObject*>();
  return *list;
}

void Register(ExitCleanupObject* object) {
  ExitCleanupList().push_back(object);
}

void Unregister(ExitCleanupObject* object) {
  std::vector<ExitCleanupObject*>& list = ExitCleanupList();
  list.erase(std::remove(list.begin(), list.end(), object), list.end());
}

}  // namespace

ExitCleanupObject::ExitCleanupObject() {
  Register(this);
}

ExitCleanupObject::~ExitCleanupObject() {
  Unregister(this);
}

void DestroyExitCleanupObjects() {
  std::vector<ExitCleanupObject*>& list = ExitCleanupList();
  while (!list.empty()) {
    // The destructor takes the object out of the list.
    delete list.back();
  }
}

size_t GetExitCleanupObjectCountForTesting() {
  return ExitCleanupList().size();
}

}  // namespace brindlex
