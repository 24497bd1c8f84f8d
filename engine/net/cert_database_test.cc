/*
 * Checks who is notified, in which order and how often, using observers that write to a shared
 * log. The database is the process-wide instance, so registrations outlast a test unless it
 * removes them.
 */
#include "engine/net/cert_database.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace net {
namespace {

class Recorder : public CertDatabase::Observer {
 public:
  Recorder(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
  void OnTrustStoreChanged() override {
    log_->push_back(name_ + " trust");
    // Changes the observer list from inside a callback, which would deadlock if the notification
    // held the lock.
    if (to_remove)
      CertDatabase::GetInstance()->RemoveObserver(to_remove);
  }
  void OnClientCertStoreChanged() override { log_->push_back(name_ + " client"); }
  CertDatabase::Observer* to_remove = nullptr;

 private:
  const std::string name_;
  std::vector<std::string>* log_;
};

TEST(CertDatabaseTest, ObserversHearChangesUntilTheyAreRemoved) {
  std::vector<std::string> log;
  Recorder first("first", &log);
  Recorder second("second", &log);
  CertDatabase* database = CertDatabase::GetInstance();
  database->AddObserver(&first);
  database->AddObserver(&second);
  database->AddObserver(&first);  // Once only.

  database->NotifyObserversTrustStoreChanged();
  database->NotifyObserversClientCertStoreChanged();
  EXPECT_EQ(log, (std::vector<std::string>{"first trust", "second trust", "first client",
                                           "second client"}));

  // An observer removed by an earlier one during the notification is not told.
  log.clear();
  // `second` is already in the snapshot when `first` removes it; the check made just before each
  // call is what keeps it out of the log.
  first.to_remove = &second;
  database->NotifyObserversTrustStoreChanged();
  EXPECT_EQ(log, std::vector<std::string>{"first trust"});

  // `first` lives on this stack, so its pointer must leave the database before the test returns.
  database->RemoveObserver(&first);
  log.clear();
  database->NotifyObserversTrustStoreChanged();
  EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace net
