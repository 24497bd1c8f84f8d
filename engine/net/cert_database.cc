/*
 * Keeps a list of observers and calls them, in the order they were added, when a change to a
 * certificate store is announced. The lock covers each access to the list but is not held during
 * the callbacks.
 */
#include "engine/net/cert_database.h"

#include <algorithm>

namespace net {

// static
CertDatabase* CertDatabase::GetInstance() {
  // Allocated once, on first use, and held by pointer so that no destructor runs at exit.
  static CertDatabase* const instance = new CertDatabase;
  return instance;
}

void CertDatabase::AddObserver(Observer* observer) {
  base::AutoLock hold(lock_);
  // A repeated add is ignored, so a single RemoveObserver() is enough.
  if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
    observers_.push_back(observer);
}

void CertDatabase::RemoveObserver(Observer* observer) {
  base::AutoLock hold(lock_);
  std::erase(observers_, observer);
}

std::vector<CertDatabase::Observer*> CertDatabase::Snapshot() {
  base::AutoLock hold(lock_);
  return observers_;
}

bool CertDatabase::Contains(Observer* observer) {
  base::AutoLock hold(lock_);
  return std::find(observers_.begin(), observers_.end(), observer) != observers_.end();
}

void CertDatabase::NotifyObserversTrustStoreChanged() {
  for (Observer* observer : Snapshot()) {
    if (Contains(observer))
      observer->OnTrustStoreChanged();
  }
}

void CertDatabase::NotifyObserversClientCertStoreChanged() {
  for (Observer* observer : Snapshot()) {
    if (Contains(observer))
      observer->OnClientCertStoreChanged();
  }
}

}  // namespace net
