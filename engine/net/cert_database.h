// CertDatabase: the process's view of the system's certificate stores, as far as the network
// layer needs it: the notification that the trusted roots or the client certificates changed, so
// that code keeping verification results or client-certificate choices drops them.
//
//   net::CertDatabase::GetInstance()->AddObserver(this);      // OnTrustStoreChanged() later
//   net::CertDatabase::GetInstance()->NotifyObserversTrustStoreChanged();
//
// Ownership: one process-wide instance, never destroyed; observers are not owned and remove
// themselves before they go. Threading: any thread; observers are told on the notifying thread.
#ifndef ENGINE_NET_CERT_DATABASE_H_
#define ENGINE_NET_CERT_DATABASE_H_

#include <vector>

#include "engine/base/lock.h"

namespace net {

class CertDatabase {
 public:
  class Observer {
   public:
    // The trusted roots changed (a certificate was trusted, or its trust removed).
    virtual void OnTrustStoreChanged() {}
    // The client certificates changed.
    virtual void OnClientCertStoreChanged() {}

   protected:
    virtual ~Observer() = default;
  };

  static CertDatabase* GetInstance();

  CertDatabase(const CertDatabase&) = delete;
  CertDatabase& operator=(const CertDatabase&) = delete;

  void AddObserver(Observer* observer);
  void RemoveObserver(Observer* observer);

  void NotifyObserversTrustStoreChanged();
  void NotifyObserversClientCertStoreChanged();

 private:
  CertDatabase() = default;

  // The observers at the time of a notification (each told outside the lock, so that it may add
  // or remove observers).
  std::vector<Observer*> Snapshot();
  // Still registered: an observer that an earlier one removed during a notification is skipped.
  bool Contains(Observer* observer);

  base::Lock lock_;
  std::vector<Observer*> observers_;
};

}  // namespace net

#endif  // ENGINE_NET_CERT_DATABASE_H_
