/*
 * Exercises sessions from registry key to network traffic, each test against a fresh temporary
 * session-data folder. The fixture installs the process-wide pieces a session needs: command line,
 * path override, worker pool, task executor and IPC support. Tests get sessions from the static
 * makers, act on them, and often destroy them all and make them again to see what reached the
 * disk. The later tests run real loads, downloads and web-socket handshakes through listeners,
 * scheme handlers and local servers. Sessions must be destroyed before the pool, because their
 * last preference writes run on it.
 */
#include "src/browser/session_context.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/base/command_line.h"
#include "engine/base/files.h"
#include "engine/base/json_reader.h"
#include "engine/base/path_service.h"
#include "engine/base/run_loop.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/base/single_thread_task_executor.h"
#include "engine/base/thread_pool.h"
#include "engine/content/content_client.h"
#include "engine/content/download_manager.h"
#include "engine/content/frame_host.h"
#include "engine/content/page_contents.h"
#include "engine/content/render_process_host.h"
#include "engine/content/testing/url_loader_testing.h"
#include "engine/content/url_loading.h"
#include "engine/content/websocket_connector.h"
#include "engine/ipc/ipc_support.h"
#include "engine/ipc/receiver.h"
#include "engine/net/net_errors.h"
#include "engine/net/network_service.h"
#include "engine/net/origin_access_list.h"
#include "engine/net/testing/test_certificates.h"
#include "engine/net/testing/test_http_server.h"
#include "engine/net/tls_config.h"
#include "engine/net/tls_config_client.h"
#include "engine/net/websocket_handshake.h"
#include "src/browser/embedder_browser_client.h"
#include "src/browser/loader_factories.h"
#include "src/browser/scheme_handler_registry.h"
#include "src/browser/session_network_service.h"
#include "src/browser/testing/request_stage_testing.h"
#include "src/startup/runtime_path_provider.h"

namespace brindlex {
namespace {

// Gives `session` a web-request listener that cancels every load of https://blocked.example/ and
// notes its URL in `heard`.
void CancelLoadsOfBlockedExample(SessionContext* session, std::vector<std::string>* heard) {
  // The listener keeps the raw pointer, so the vector behind `heard` must outlive every load the
  // session starts while the listener is set.
  TestRequestStages::ForSession(session)->SetBeforeRequestListener(
      {"https://blocked.example/*"},
      base::BindRepeating(
          [](std::vector<std::string>* heard, const content::ResourceRequest& request,
             TestRequestStages::VerdictCallback verdict) {
            // Noted before the verdict is given, so a cancelled load still appears in the list.
            heard->push_back(request.url.href());
            std::move(verdict).Run(RequestVerdict{.cancel = true});
          },
          heard));
}

// Holds the process-wide state that sessions depend on. TearDown destroys the sessions and drains
// the pool before the members go, so no preference write can find the temporary folder already
// deleted.
class SessionContextTest : public testing::Test {
 protected:
  void SetUp() override { SetUpWithSwitches({}); }

  // Tests call this again in mid-test to change the switches. A repeated call replaces only the
  // command line; the folder, the path override and the pool from the first call stay.
  void SetUpWithSwitches(std::vector<std::string> switches) {
    base::CommandLine::Reset();
    // The first entry stands for the program's name. The others point into `switches`, which stays
    // alive until Init has run.
    std::vector<const char*> argv = {"brindlex_browser_unittests"};
    for (const std::string& s : switches)
      argv.push_back(s.c_str());
    base::CommandLine::Init(static_cast<int>(argv.size()), argv.data());
    // The folder becomes valid in the first call, so it serves as the mark that the one-time part
    // has been done.
    if (!temp_dir_.IsValid()) {
      ASSERT_TRUE(temp_dir_.CreateUniqueTempDir());
      ASSERT_TRUE(base::PathService::Override(kPathKeySessionData, session_data()));
      base::ThreadPoolInstance::Create("SessionContextTest");
      base::ThreadPoolInstance::Get()->Start();
    }
  }

  void TearDown() override {
    // A finished load deletes itself from a task after its answer: the last one's task runs here.
    base::RunLoop().RunUntilIdle();
    // Comes before the pool is taken away, since each destructor hands its unwritten preferences
    // to it.
    SessionContext::DestroyAll();
    // Lets the pool write what the destroyed sessions left pending.
    base::ThreadPoolInstance::Set(nullptr);
    // The override and the command line belong to the process, not to the fixture, and would
    // otherwise leak into the next test.
    base::PathService::RemoveOverrideForTesting(kPathKeySessionData);
    base::CommandLine::Reset();
  }

  base::FilePath session_data() const { return temp_dir_.GetPath(); }

  // Writes the session's pending preferences and waits until they are on disk.
  void CommitPrefs(SessionContext* session) {
    // The closure ends the loop once the write is reported finished, so a caller may read the file
    // straight after this returns.
    base::RunLoop run_loop;
    session->prefs()->CommitPendingWrite(run_loop.QuitClosure());
    run_loop.Run();
  }

  // Destroys every session and waits for the pool to finish their writes.
  void DestroySessionsAndDrain() {
    // Session pointers obtained earlier dangle after this call; tests fetch the sessions again by
    // key.
    SessionContext::DestroyAll();
    base::ThreadPoolInstance::Set(nullptr);
    // A new pool is needed because every session made afterwards creates a task runner for its
    // preference file.
    base::ThreadPoolInstance::Create("SessionContextTest");
    base::ThreadPoolInstance::Get()->Start();
  }

  // Gives base names, not full paths. A folder that cannot be listed yields the empty set, and the
  // set makes the listing order irrelevant to comparisons.
  std::set<std::string> EntriesOf(const base::FilePath& dir) {
    std::vector<base::DirectoryEntry> entries;
    std::set<std::string> names;
    if (base::EnumerateDirectory(dir, &entries)) {
      for (const base::DirectoryEntry& entry : entries)
        names.insert(entry.path.BaseName().value());
    }
    return names;
  }

  // Runs the main thread's tasks until `done` holds, or gives up (false) after a few seconds.
  bool RunUntil(const std::function<bool()>& done) {
    // Each turn lasts at least a millisecond, so a condition that never holds costs about five
    // seconds or more.
    for (int i = 0; i < 5000 && !done(); ++i) {
      base::RunLoop run_loop;
      // The quit is delayed rather than immediate, which gives pipe messages and other posted
      // tasks time to run within the turn.
      executor_.task_runner()->PostDelayedTask(FROM_HERE, run_loop.QuitClosure(),
                                               base::Milliseconds(1));
      run_loop.Run();
    }
    // Asked once more, so a condition met during the final turn still counts.
    return done();
  }

  // A network context's pipes.
  ipc::ScopedIpcSupport ipc_support_;
  // Provides the current task runner that sessions use to schedule preference writes. Declared
  // after the IPC support, it is destroyed before it.
  base::SingleThreadTaskExecutor executor_;
  base::ScopedTempDir temp_dir_;
};

// Checks that equal keys lead to one context and different keys to two, and that the registry
// files each context under the key it was asked for.
TEST_F(SessionContextTest, RegistryKeysIdentifySessions) {
  struct Case {
    const char* label;
    SessionRegistryKey a;
    SessionRegistryKey b;
    bool same;
  } cases[] = {
      {"same_partition", SessionRegistryKey::ForPartition("p", false),
       SessionRegistryKey::ForPartition("p", false), true},
      {"other_flag", SessionRegistryKey::ForPartition("p", false),
       SessionRegistryKey::ForPartition("p", true), false},
      {"other_case", SessionRegistryKey::ForPartition("p", false),
       SessionRegistryKey::ForPartition("P", false), false},
      {"path_vs_partition_same_text",
       SessionRegistryKey::ForPath(base::FilePath(session_data().value())),
       SessionRegistryKey::ForPartition(session_data().value(), false), false},
      {"same_path", SessionRegistryKey::ForPath(base::FilePath("/x/y")),
       SessionRegistryKey::ForPath(base::FilePath("/x/y")), true},
  };
  // Sessions stay alive from row to row, so "p" on disk is the same context in the first three
  // rows. That does no harm, as only the two sessions of one row are compared.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.a == c.b, c.same);
    // The context is made from the key's own fields through the public makers, which build the key
    // again. A folder such as /x/y that cannot be created is only logged, and the context still
    // exists.
    SessionContext* first = c.a.kind == SessionKeyKind::kPath
                                ? SessionContext::ForPath(base::FilePath(c.a.text), {})
                                : SessionContext::ForPartition(c.a.text, c.a.in_memory, {});
    SessionContext* second = c.b.kind == SessionKeyKind::kPath
                                 ? SessionContext::ForPath(base::FilePath(c.b.text), {})
                                 : SessionContext::ForPartition(c.b.text, c.b.in_memory, {});
    EXPECT_EQ(first == second, c.same);
    // The map's at() throws for a missing key, so this also proves that the entry is there.
    EXPECT_EQ(SessionRegistryGet().at(c.a), first);
    EXPECT_EQ(SessionRegistryGet().at(c.b), second);
  }
  // A path key is never in memory.
  EXPECT_FALSE(SessionRegistryKey::ForPath(base::FilePath("/x")).in_memory);
}

// Follows a script's partition name to the key it produces. The prefix is matched exactly and
// removed once, and a name without it stays whole and in memory.
TEST_F(SessionContextTest, APartitionNameSaysWhetherItsSessionIsOnDisk) {
  const struct {
    const char* name;
    SessionRegistryKey key;
  } cases[] = {
      {"", SessionRegistryKey::ForPartition("", false)},
      {"persist:", SessionRegistryKey::ForPartition("", false)},
      {"persist:work", SessionRegistryKey::ForPartition("work", false)},
      {"persist:persist:x", SessionRegistryKey::ForPartition("persist:x", false)},
      {"work", SessionRegistryKey::ForPartition("work", true)},
      {"Persist:work", SessionRegistryKey::ForPartition("Persist:work", true)},
      {"persist", SessionRegistryKey::ForPartition("persist", true)},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // The first two rows reach one and the same context, because "" and "persist:" give equal
    // keys.
    EXPECT_EQ(SessionContext::ForPartitionName(test.name, {})->key(), test.key);
  }
}

// Checks the folder rule for each kind of key. The in-memory "work" and the on-disk "work" live
// side by side, the first on the session-data folder itself and the second in its own folder.
TEST_F(SessionContextTest, StoragePaths) {
  const base::FilePath partitions = session_data().Append(kPartitionsFolderName);
  // The sessions are made while the table is being initialised, so all six are alive before the
  // first check. In "../a b" the leading dot becomes %2E, the second dot is an inner one and
  // stays, the slash becomes %2F and the space %20. The W of "Work" becomes %57.
  struct Case {
    const char* label;
    SessionContext* session;
    base::FilePath path;
  } cases[] = {
      {"default", SessionContext::ForPartition("", false, {}), session_data()},
      {"in_memory", SessionContext::ForPartition("work", true, {}), session_data()},
      {"named", SessionContext::ForPartition("work", false, {}), partitions.Append("work")},
      {"upper_case", SessionContext::ForPartition("Work", false, {}), partitions.Append("%57ork")},
      {"escaped", SessionContext::ForPartition("../a b", false, {}),
       partitions.Append("%2E.%2Fa%20b")},
      {"path", SessionContext::ForPath(session_data().Append("own"), {}),
       session_data().Append("own")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.session->storage_path().value(), c.path.value());
    EXPECT_EQ(c.session->GetPath().value(), c.path.value());
    // The flag is the only sign that tells the in-memory session from the default one here, as
    // their paths are equal.
    EXPECT_EQ(c.session->IsInMemory(), c.session->key().in_memory);
  }
}

TEST_F(SessionContextTest, PartitionsDifferingInCaseKeepTheirPreferencesApart) {
  SessionContext* lower = SessionContext::ForPartition("work", false, {});
  SessionContext* upper = SessionContext::ForPartition("Work", false, {});
  // Stops the test if the two names share a session, since the values written below would then
  // overwrite each other.
  ASSERT_NE(lower, upper);
  EXPECT_NE(lower->storage_path(), upper->storage_path());
  lower->prefs()->SetString(kLastSelectedDirectoryPref, "/lower");
  upper->prefs()->SetString(kLastSelectedDirectoryPref, "/upper");
  CommitPrefs(lower);
  CommitPrefs(upper);
  // Forces the next reads to come from the files: the contexts that held the values in memory are
  // gone, and `lower` and `upper` must not be used again.
  DestroySessionsAndDrain();

  EXPECT_EQ(SessionContext::ForPartition("work", false, {})
                ->prefs()
                ->GetString(kLastSelectedDirectoryPref),
            "/lower");
  EXPECT_EQ(SessionContext::ForPartition("Work", false, {})
                ->prefs()
                ->GetString(kLastSelectedDirectoryPref),
            "/upper");
}

// Follows two changed preferences into the file and back out through a newly made session.
TEST_F(SessionContextTest, PreferencesAreWrittenAtomicallyAndReadBack) {
  SessionContext* session = SessionContext::ForPartition("work", false, {});
  // The default download folder depends on the machine, so the test only checks that both getters
  // agree on it.
  EXPECT_EQ(session->prefs()->GetString(kDownloadDirectoryPref),
            session->prefs()->GetValue(kDownloadDirectoryPref).GetString());
  session->prefs()->SetString(kLastSelectedDirectoryPref, "/home/u/pictures");
  // 2 differs from the registered default 0, so reading it back later cannot be mistaken for the
  // default.
  session->prefs()->SetValue(kSavePageTypePref, base::Value(2));
  CommitPrefs(session);

  // Taken from the session now because `session` dangles once the sessions are destroyed further
  // down.
  const base::FilePath file = session->storage_path().Append(kSessionPreferencesFileName);
  // The file is renamed into place: nothing but it is left in the folder.
  EXPECT_EQ(EntriesOf(session->storage_path()),
            std::set<std::string>{std::string(kSessionPreferencesFileName)});
  std::string text;
  ASSERT_TRUE(base::ReadFileToString(file, &text));
  std::optional<base::Value> parsed = base::JSONReader::Read(text);
  // Makes sure there is a dictionary before the next line dereferences the parsed value.
  ASSERT_TRUE(parsed && parsed->is_dict());
  // The dotted name is stored as nested objects: "selectfile.last_directory" is the entry
  // "last_directory" inside the object "selectfile".
  EXPECT_EQ(*parsed->GetDict().FindStringByDottedPath(kLastSelectedDirectoryPref),
            "/home/u/pictures");

  DestroySessionsAndDrain();
  session = SessionContext::ForPartition("work", false, {});
  EXPECT_EQ(session->prefs()->GetString(kLastSelectedDirectoryPref), "/home/u/pictures");
  // GetIfInt gives an optional, so a value that is missing or of another type would differ from 2
  // and fail the check.
  EXPECT_EQ(session->prefs()->GetValue(kSavePageTypePref).GetIfInt(), 2);
}

// Each row plants a different file state before the session exists, then expects the registered
// defaults instead of a failure.
TEST_F(SessionContextTest, MissingOrCorruptPreferencesReadAsEmpty) {
  const struct {
    const char* label;
    const char* contents;  // null: no file
  } cases[] = {
      {"missing", nullptr},
      {"not_json", "{\"selectfile\": {\"last_directory\": "},
      {"not_an_object", "[1, 2]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const base::FilePath folder = session_data().Append(kPartitionsFolderName).Append(c.label);
    // The folder and the file must be in place before ForPartition, because the constructor reads
    // the preferences.
    ASSERT_TRUE(base::CreateDirectory(folder));
    if (c.contents) {
      ASSERT_TRUE(base::WriteFile(folder.Append(kSessionPreferencesFileName), c.contents));
    }
    SessionContext* session = SessionContext::ForPartition(c.label, false, {});
    // "", 0 and the empty list are the defaults that RegisterSessionPrefs registers.
    EXPECT_EQ(session->prefs()->GetString(kLastSelectedDirectoryPref), "");
    EXPECT_EQ(session->prefs()->GetValue(kSavePageTypePref).GetIfInt(), 0);
    EXPECT_TRUE(session->prefs()->GetValue(kSpellCheckDictionariesPref).GetList().empty());
  }
}

// An in-memory session reports the default session's folder as its own. The test plants a file
// there and shows that it is neither read nor changed.
TEST_F(SessionContextTest, AnInMemorySessionNeitherReadsNorWritesTheDefaultSessionsFile) {
  const base::FilePath default_file = session_data().Append(kSessionPreferencesFileName);
  const std::string default_text = R"({"selectfile": {"last_directory": "/default"}})";
  ASSERT_TRUE(base::WriteFile(default_file, default_text));

  // The empty name with the in-memory flag set is a key of its own, not the default session.
  SessionContext* in_memory = SessionContext::ForPartition("", true, {});
  EXPECT_EQ(in_memory->storage_path(), session_data());
  EXPECT_EQ(in_memory->prefs()->GetString(kLastSelectedDirectoryPref), "");
  in_memory->prefs()->SetString(kLastSelectedDirectoryPref, "/private");
  // The commit completes for a store without a file too, so any stray write would have happened by
  // the time the folder is inspected.
  CommitPrefs(in_memory);
  SessionContext::ForPartition("other", true, {})
      ->prefs()
      ->SetString(kLastSelectedDirectoryPref, "/other");
  DestroySessionsAndDrain();

  std::string text;
  ASSERT_TRUE(base::ReadFileToString(default_file, &text));
  // Compares the raw text, so even a rewrite with the same values in another layout would be
  // noticed.
  EXPECT_EQ(text, default_text);
  // Also shows that neither a partitions folder nor a temporary file was left behind.
  EXPECT_EQ(EntriesOf(session_data()),
            std::set<std::string>{std::string(kSessionPreferencesFileName)});
  // The default session does read the planted value, which proves that the file was usable and
  // that the in-memory session's empty answer came from ignoring it.
  EXPECT_EQ(
      SessionContext::ForPartition("", false, {})->prefs()->GetString(kLastSelectedDirectoryPref),
      "/default");
}

// The four rows cover both sources: without the option the switch decides, and with it the option
// decides whichever way the switch points.
TEST_F(SessionContextTest, TheCacheOptionOverridesTheSwitchBothWays) {
  struct Case {
    std::vector<std::string> switches;
    // Without a value the key is left out of the options altogether, which is different from
    // setting it to false.
    std::optional<bool> option;
    bool enabled;
  } cases[] = {
      {{}, std::nullopt, true},
      {{"--disable-http-cache"}, std::nullopt, false},
      {{"--disable-http-cache"}, true, true},
      {{}, false, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    // Must come before the session is made, because the constructor reads the switch once.
    SetUpWithSwitches(c.switches);
    base::Value::Dict options;
    if (c.option)
      options.Set(kCacheOptionKey, *c.option);
    // Each round uses a new name, "cache0" to "cache3". With a repeated name the registry would
    // return the earlier context and ignore the new options.
    SessionContext* session =
        SessionContext::ForPartition("cache" + std::to_string(n++), true, std::move(options));
    EXPECT_EQ(session->http_cache_enabled(), c.enabled);
  }
}

// Covers a missing switch, a proper byte count, and two values that fall back to 0: "-5" parses
// but is negative, and "lots" does not parse.
TEST_F(SessionContextTest, CacheSizeFromTheSwitch) {
  const struct {
    const char* value;  // null: no switch
    int size;
  } cases[] = {{nullptr, 0}, {"1048576", 1048576}, {"-5", 0}, {"lots", 0}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(n);
    SetUpWithSwitches(c.value
                          ? std::vector<std::string>{std::string("--disk-cache-size=") + c.value}
                          : std::vector<std::string>{});
    // A new partition name per round, from "size0" on, makes sure a new context reads the switch
    // that was just set.
    EXPECT_EQ(
        SessionContext::ForPartition("size" + std::to_string(n++), true, {})->max_http_cache_size(),
        c.size);
  }
}

TEST_F(SessionContextTest, UserAgentOverride) {
  // UserAgent() finds this object through EmbedderBrowserClient::Get(), so it has to exist while
  // the agent is read.
  EmbedderBrowserClient client;
  client.UserAgentOverrideSet("client agent");
  SessionContext* session = SessionContext::ForPartition("", true, {});
  EXPECT_EQ(session->UserAgent(), "client agent");
  // Sets an override that is present but empty. The session must then answer "" and not fall back
  // to "client agent".
  session->SetUserAgent("");
  EXPECT_EQ(session->UserAgent(), "");
  session->SetUserAgent("own agent");
  EXPECT_EQ(session->UserAgent(), "own agent");
}

// An agent that would end its header line early is refused by both stores, which keep theirs.
TEST_F(SessionContextTest, AUserAgentThatCouldEndItsHeaderLineIsRefused) {
  EmbedderBrowserClient client;
  ASSERT_TRUE(client.UserAgentOverrideSet("client agent"));
  SessionContext* session = SessionContext::ForPartition("", true, {});
  ASSERT_TRUE(session->SetUserAgent("own agent"));
  // The last text is given its length, 5, because a string made from the bare literal would end at
  // the NUL and become the acceptable "A/1".
  for (const std::string& bad : {std::string("A/1\r\nX-Injected: 1"), std::string("A/1\n"),
                                 std::string("A/1\r"), std::string("A/1\0B", 5)}) {
    // Prints the control characters in escaped form, so a failure message shows which text was
    // meant.
    SCOPED_TRACE(::testing::PrintToString(bad));
    EXPECT_FALSE(client.UserAgentOverrideSet(bad));
    EXPECT_FALSE(session->SetUserAgent(bad));
    // Both stores still give the agents set before the loop, so a refusal leaves no partial change
    // behind.
    EXPECT_EQ(client.UserAgentGet(), "client agent");
    EXPECT_EQ(session->UserAgent(), "own agent");
  }
}

TEST_F(SessionContextTest, DestroyAllDestroysTheDefaultSessionLastAndEmptiesTheRegistry) {
  // Each session notes, in its user data, when it goes.
  struct Recorder : base::SupportsUserData::Data {
    // The recorder borrows the vector, so the sessions that carry recorders have to be destroyed
    // while `order` is still in scope; the test does so itself rather than leaving it to TearDown.
    Recorder(std::vector<std::string>* order, std::string name)
        : order(order), name(std::move(name)) {}
    // Runs when the session's user data is freed, which turns the order of destruction into a list
    // of names.
    ~Recorder() override { order->push_back(name); }
    std::vector<std::string>* order;
    std::string name;
  };
  // The address serves as the user-data key; the value is not used.
  static const char kKey = 0;
  std::vector<std::string> order;
  // The default session is made first, and its key also sorts first in the registry. Coming last
  // therefore cannot be a result of either order.
  for (const char* name : {"", "a", "z"}) {
    SessionContext::ForPartition(name, false, {})
        ->SetUserData(&kKey, std::make_unique<Recorder>(&order, name));
  }
  SessionContext::ForPath(session_data().Append("p"), {})
      ->SetUserData(&kKey, std::make_unique<Recorder>(&order, "path"));
  // The session "a" already exists, so this call returns it and makes no new one.
  base::WeakPtr<SessionContext> weak = SessionContext::ForPartition("a", false, {})->GetWeakPtr();

  SessionContext::DestroyAll();
  EXPECT_TRUE(SessionRegistryGet().empty());
  EXPECT_FALSE(weak);
  ASSERT_EQ(order.size(), 4u);
  // Pins down just the default session's place; the order among the other three is left open.
  EXPECT_EQ(order.back(), "");
}

// At shutdown every session's download manager goes down, once, while the sessions still live.
TEST_F(SessionContextTest, ShuttingDownDownloadManagersTellsEachManagersObserversOnce) {
  struct GoingDown : content::DownloadManager::Observer {
    // Counts the calls instead of setting a flag, so a second notification would show.
    void ManagerGoingDown(content::DownloadManager*) override { ++calls; }
    int calls = 0;
  };
  GoingDown observers[2];
  content::DownloadManager* managers[2];
  for (int i = 0; i < 2; ++i) {
    // ForContext returns the session's manager; the observer is attached to that same object,
    // which the shutdown then finds through FromContextIfMade.
    managers[i] = content::DownloadManager::ForContext(
        SessionContext::ForPartition(i ? "second" : "first", true, {}));
    managers[i]->AddObserver(&observers[i]);
  }
  SessionContext::ShutDownDownloadManagers();
  // The second call meets the same managers again and must not notify their observers a second
  // time.
  SessionContext::ShutDownDownloadManagers();
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(observers[i].calls, 1);
    // A manager that has been shut down stays attached to its context, so the session's destructor
    // can still reach it.
    EXPECT_EQ(content::DownloadManager::FromContextIfMade(managers[i]->GetBrowserContext()),
              managers[i]);
    // The observers live on the stack while the managers last until TearDown, so they have to be
    // detached here.
    managers[i]->RemoveObserver(&observers[i]);
  }
}

// A context the engine might make for itself: no session.
class InMemoryContext : public content::BrowserContext {
 public:
  // The smallest context that can be made: it has no folder and says so by being in memory.
  base::FilePath GetPath() override { return base::FilePath(); }
  bool IsInMemory() override { return true; }
};

// Configures network parameters for four contexts: one on disk, one in memory, one with the cache
// option set, and one that is no session. Each shows which settings come from the session and
// which stay at their defaults.
TEST_F(SessionContextTest, ANetworkContextGetsItsSessionsSettingsAndOnlyADiskSessionItsFolders) {
  // Set before any session is made, so all three sessions read the switch in their constructors.
  SetUpWithSwitches({"--disable-http-cache"});
  // ForPartition does not interpret the prefix, unlike ForPartitionName: the partition is named
  // "persist:disk" in full, and the flag is what puts it on disk.
  SessionContext* on_disk =
      SessionContext::ForPartition("persist:disk", false, base::Value::Dict());
  SessionContext* in_memory = SessionContext::ForPartition("memory", true, base::Value::Dict());
  base::Value::Dict with_cache;
  with_cache.Set(kCacheOptionKey, true);
  SessionContext* cached = SessionContext::ForPartition("cached", true, std::move(with_cache));
  in_memory->SetUserAgent("Memory/1");
  EmbedderBrowserClient::ApplicationLocaleSet("en-US,fr");

  net::NetworkContextParams disk_params;
  net::CertVerifierCreationParams cert_params;
  NetworkContextParamsConfigure(on_disk, &disk_params, &cert_params);
  EXPECT_TRUE(disk_params.enable_brotli);
  EXPECT_TRUE(disk_params.enable_referrers);
  // The first language carries no weight and the next gets q=0.9, so "en-US,fr" becomes
  // "en-US,fr;q=0.9".
  EXPECT_EQ(disk_params.accept_language, "en-US,fr;q=0.9");
  EXPECT_FALSE(disk_params.http_cache_enabled) << "the switch turns the cache off";
  EXPECT_EQ(disk_params.data_directory, on_disk->storage_path().Append(kNetworkDataFolderName));
  EXPECT_EQ(disk_params.http_cache_directory, on_disk->storage_path().Append(kHttpCacheFolderName));
  EXPECT_EQ(disk_params.cookie_file_name.value(), kCookieFileName);

  net::NetworkContextParams memory_params;
  NetworkContextParamsConfigure(in_memory, &memory_params, &cert_params);
  EXPECT_EQ(memory_params.user_agent, "Memory/1");
  // The session does report a storage path, the session-data folder, yet none of it may reach the
  // network parameters, or an in-memory session would leave data on disk.
  EXPECT_TRUE(memory_params.data_directory.empty());
  EXPECT_TRUE(memory_params.cookie_file_name.empty());
  EXPECT_TRUE(memory_params.http_cache_directory.empty());
  EXPECT_FALSE(memory_params.enable_encrypted_cookies);

  net::NetworkContextParams cached_params;
  NetworkContextParamsConfigure(cached, &cached_params, &cert_params);
  EXPECT_TRUE(cached_params.http_cache_enabled) << "the session's option wins over the switch";

  // A context that is no session keeps the defaults.
  InMemoryContext stranger;
  net::NetworkContextParams stranger_params;
  NetworkContextParamsConfigure(&stranger, &stranger_params, &cert_params);
  // The switch and the locale are set for the whole process, but the session-specific fields of a
  // foreign context are still left alone.
  EXPECT_TRUE(stranger_params.user_agent.empty());
  EXPECT_FALSE(stranger_params.enable_brotli);
  // The locale outlives the test, so it is put back to empty for those that follow.
  EmbedderBrowserClient::ApplicationLocaleSet("");
}

TEST_F(SessionContextTest, EachSessionsRegisteredSchemesReachOnlyItsOwnLoaderFactoryMaps) {
  SessionContext* session = SessionContext::ForPartition("schemes", true, base::Value::Dict());
  SessionContext* other = SessionContext::ForPartition("others", true, base::Value::Dict());
  EXPECT_EQ(SessionContext::FromBrowserContext(session), session);
  InMemoryContext stranger;
  EXPECT_EQ(SessionContext::FromBrowserContext(&stranger), nullptr);
  // The handler answers in the order a load expects: the response head, then the body, then the
  // completion.
  ASSERT_TRUE(session->GetSchemeHandlerRegistry()->RegisterSchemeHandler(
      "app", SchemeHandlerKind::kString,
      base::BindRepeating(
          [](const content::ResourceRequest&, std::unique_ptr<content::URLLoaderClient> client) {
            client->OnReceiveResponse(content::ResponseHead());
            client->OnReceiveBodyChunk("the app's page");
            client->OnComplete(net::OK);
          })));
  content::URLLoaderFactoryMap map;
  WorkerLoaderFactoriesRegister(session, &map);
  // Stops here if the scheme is missing, since the load below dereferences this map entry.
  ASSERT_TRUE(map.contains("app"));
  content::ResourceRequest request;
  request.url = url::Url("app://main/index.html");
  EXPECT_EQ(content::testing::LoadAndWait(*map["app"], request).body, "the app's page");
  // Both a second session and a context that is no session must get nothing. The casts give the
  // list a single element type.
  for (content::BrowserContext* context : {static_cast<content::BrowserContext*>(other),
                                           static_cast<content::BrowserContext*>(&stranger)}) {
    content::URLLoaderFactoryMap others;
    WorkerLoaderFactoriesRegister(context, &others);
    EXPECT_TRUE(others.empty());
  }
}

// Shows that navigations and ordinary loads alike pass a scheme's intercept handler, and a
// web-request listener once the handler is removed.
TEST_F(SessionContextTest, EveryNetworkLoadOfASessionPassesItsInterceptor) {
  EmbedderBrowserClient client;
  content::ContentClient content_client;
  content_client.set_browser(&client);
  // Loads reach the browser client through this process-wide pointer. It refers to locals, so it
  // is cleared at the end of the test.
  content::SetContentClient(&content_client);
  SessionContext* session = SessionContext::ForPartition("intercepted", true, base::Value::Dict());
  std::vector<std::string> heard;
  CancelLoadsOfBlockedExample(session, &heard);
  session->GetSchemeHandlerRegistry()->RegisterInterceptHandler(
      "https", SchemeHandlerKind::kAny,
      base::BindRepeating([](const content::ResourceRequest& request,
                             std::unique_ptr<content::URLLoaderClient> client) {
        content::URLLoaderResult result;
        result.body = "served " + request.url.host();
        content::WholeResultToClient(std::move(client)).Run(std::move(result));
      }));
  auto load = [session](const std::string& url, bool navigation) {
    content::URLLoadParams params;
    params.browser_context = session;
    params.request.url = url::Url(url);
    params.request.is_navigation = navigation;
    params.navigation_id = navigation ? 9 : 0;
    content::URLLoaderResult answer;
    // The callback writes to `answer` through a raw pointer. That works because Run() returns only
    // after the callback has quit the loop, while both locals still exist.
    base::RunLoop run_loop;
    content::StartURLLoad(std::move(params),
                          base::BindOnce(
                              [](content::URLLoaderResult* answer, base::OnceClosure quit,
                                 content::URLLoaderResult result) {
                                *answer = std::move(result);
                                std::move(quit).Run();
                              },
                              &answer, run_loop.QuitClosure()));
    run_loop.Run();
    return answer;
  };
  EXPECT_EQ(load("https://a.example/", true).body, "served a.example");
  EXPECT_EQ(load("https://b.example/x.js", false).body, "served b.example");
  // Without the handler the listener's cancellation is what decides the next two loads, and no
  // request goes to a real host.
  session->GetSchemeHandlerRegistry()->UnregisterInterceptHandler("https");
  EXPECT_EQ(load("https://blocked.example/", true).net_error, net::ERR_BLOCKED_BY_CLIENT);
  EXPECT_EQ(load("https://blocked.example/y.js", false).net_error, net::ERR_BLOCKED_BY_CLIENT);
  // The a.example and b.example loads do not match the listener's pattern, so just the two blocked
  // URLs appear, in the order they were started.
  EXPECT_EQ(heard,
            (std::vector<std::string>{"https://blocked.example/", "https://blocked.example/y.js"}));
  content::SetContentClient(nullptr);
}

// Sends every download of a manager to one file, and tells when the first item is done.
class OneDownload : public content::DownloadManagerDelegate,
                    public content::DownloadManager::Observer,
                    public content::DownloadItem::Observer {
 public:
  // Attaches as delegate and observer at once, so the manager must outlive this object; the
  // destructor detaches both again.
  OneDownload(content::DownloadManager* manager, base::FilePath file)
      : manager_(manager), file_(std::move(file)) {
    manager_->SetDelegate(this);
    manager_->AddObserver(this);
  }
  ~OneDownload() override {
    // The item is null when no download was ever created, and then there is no observer to remove.
    if (item_)
      item_->RemoveObserver(this);
    manager_->RemoveObserver(this);
    manager_->SetDelegate(nullptr);
  }

  // Downloads `url` and answers its item once it is done.
  content::DownloadItem* Run(const std::string& url) {
    base::RunLoop run_loop;
    // Stored before the download starts, so an item that finishes early still finds a closure to
    // run.
    done_ = run_loop.QuitClosure();
    manager_->DownloadUrl({.url = url::Url(url)});
    run_loop.Run();
    return item_;
  }

  void GetNextId(IdCallback callback) override {}
  bool DetermineDownloadTarget(content::DownloadItem* item, TargetCallback* callback) override {
    content::DownloadTargetInfo target;
    target.target_path = file_;
    // Both paths are the same file, so the bytes go directly to the final name and a test has one
    // path to look at.
    target.intermediate_path = file_;
    std::move(*callback).Run(std::move(target));
    // The target was already given through the callback above; true tells the manager that the
    // delegate has taken the decision.
    return true;
  }
  void OnDownloadCreated(content::DownloadManager*, content::DownloadItem* item) override {
    item_ = item;
    item->AddObserver(this);
    // Called by hand because the item may already be done when it is announced, in which case no
    // later update would end the loop.
    OnDownloadUpdated(item);
  }
  void OnDownloadUpdated(content::DownloadItem* item) override {
    // Running the closure uses it up, so further updates of a finished item find it empty and do
    // nothing.
    if (item->IsDone() && done_)
      std::move(done_).Run();
  }

 private:
  content::DownloadManager* const manager_;
  const base::FilePath file_;
  // Borrowed from the manager; this class does not free it.
  content::DownloadItem* item_ = nullptr;
  base::OnceClosure done_;
};

// A download loads through the session's interceptor as a page's loads do: a listener sees it
// and may cancel it (no file is written), and a scheme the session intercepted serves it.
TEST_F(SessionContextTest, DownloadsPassTheSessionsInterceptor) {
  EmbedderBrowserClient client;
  content::ContentClient content_client;
  content_client.set_browser(&client);
  content::SetContentClient(&content_client);
  SessionContext* session = SessionContext::ForPartition("downloads", true, base::Value::Dict());
  std::vector<std::string> heard;
  CancelLoadsOfBlockedExample(session, &heard);
  session->GetSchemeHandlerRegistry()->RegisterInterceptHandler(
      "app-files", SchemeHandlerKind::kAny,
      base::BindRepeating([](const content::ResourceRequest& request,
                             std::unique_ptr<content::URLLoaderClient> client) {
        content::URLLoaderResult result;
        result.head.mime_type = "text/plain";
        result.body = "the handler's bytes of " + request.url.path();
        content::WholeResultToClient(std::move(client)).Run(std::move(result));
      }));
  content::DownloadManager* manager = content::DownloadManager::ForContext(session);

  const base::FilePath served = session_data().Append("served.txt");
  {
    // The block ends this object's role as delegate before the next one takes over the same
    // manager.
    OneDownload download(manager, served);
    content::DownloadItem* item = download.Run("app-files://data/report.txt");
    ASSERT_TRUE(item);
    // Run() returned because the item was done, but an interrupted item is done as well, so the
    // state has to be checked separately.
    EXPECT_EQ(item->GetState(), content::DownloadItem::State::kComplete);
  }
  std::string written;
  ASSERT_TRUE(base::ReadFileToString(served, &written));
  EXPECT_EQ(written, "the handler's bytes of /report.txt");

  const base::FilePath blocked = session_data().Append("blocked.zip");
  {
    OneDownload download(manager, blocked);
    content::DownloadItem* item = download.Run("https://blocked.example/file.zip");
    // A cancelled request still produces an item, which is how the failure becomes visible to the
    // caller.
    ASSERT_TRUE(item);
    EXPECT_EQ(item->GetState(), content::DownloadItem::State::kInterrupted);
    EXPECT_EQ(item->GetLastReason(), content::DownloadInterruptReason::kNetworkFailed);
  }
  // The app-files download does not match the https pattern, so the listener heard one URL.
  EXPECT_EQ(heard, (std::vector<std::string>{"https://blocked.example/file.zip"}));
  // The intermediate path equals the target, so this also rules out a partial file.
  EXPECT_FALSE(base::PathExists(blocked));
  content::SetContentClient(nullptr);
}

// Tells how a web socket's handshake ended, and ends the loop.
class RecordingHandshakeClient : public content::WebSocketHandshakeClient {
 public:
  // The client writes its result into the caller's variable, which must stay alive until `done`
  // has run.
  RecordingHandshakeClient(std::optional<int>* net_error, base::OnceClosure done)
      : net_error_(net_error), done_(std::move(done)) {}
  void OnConnectionEstablished(net::WebSocketHandshakeResult result) override {
    *net_error_ = net::OK;
    std::move(done_).Run();
  }
  // Either outcome stores its code before it ends the loop, so the waiting caller reads a finished
  // result.
  void OnFailure(int net_error, const net::WebSocketHandshakeResult& result) override {
    *net_error_ = net_error;
    std::move(done_).Run();
  }

 private:
  std::optional<int>* const net_error_;
  base::OnceClosure done_;
};

// Opens a web socket from a session's frame under five listener set-ups and compares the result,
// the URLs heard and the number of requests that reached the server.
TEST_F(SessionContextTest, AWebSocketHandshakeOfASessionsFramePassesItsListener) {
  EmbedderBrowserClient client;
  content::ContentClient content_client;
  content_client.set_browser(&client);
  content::SetContentClient(&content_client);
  SessionContext* session = SessionContext::ForPartition("sockets", true, base::Value::Dict());
  content::RenderProcessHost host(session);
  content::PageContents page(session);
  // The frame's id carries the id of the render process host made for the same session, so
  // process, page and frame agree on whom the handshake belongs to.
  content::FrameHost frame(&page, nullptr, content::GlobalFrameId{host.GetID(), 1});
  net::testing::TestHttpServer server(net::testing::StreamingResponseFunction(
      [](const net::testing::ReceivedRequest& request, const net::testing::ResponseWriter& write) {
        // A client accepts the upgrade only if the accept header matches the key it sent, so the
        // answer is computed from the request.
        write(
            "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
            "Connection: Upgrade\r\nSec-WebSocket-Accept: " +
            net::WebSocketAcceptFor(request.Header("Sec-WebSocket-Key")) + "\r\n\r\n");
      }));
  const url::Url url("ws://127.0.0.1:" + std::to_string(server.port()) + "/chat");
  // Opens one socket and waits. The optional stays empty until the client reports, so it cannot be
  // taken for net::OK by mistake.
  auto connect = [&] {
    std::optional<int> net_error;
    base::RunLoop run_loop;
    content::ConnectWebSocket(
        &frame, url, url,
        std::make_unique<RecordingHandshakeClient>(&net_error, run_loop.QuitClosure()));
    run_loop.Run();
    return net_error;
  };
  std::vector<std::string> heard;
  TestRequestStages* interceptor = TestRequestStages::ForSession(session);
  // Rows that leave out the last members take their defaults: no redirect and a pattern for every
  // ws: URL. The last row passes an empty pattern list explicitly to show that it matches
  // everything.
  const struct {
    const char* name;
    bool listener;
    bool cancel;
    int net_error;
    const char* redirect = "";
    // The listener's URL patterns; none matches every URL.
    std::vector<std::string> patterns = {"ws://*/*"};
  } cases[] = {
      {"no listener", false, false, net::OK},
      {"the listener lets it go on", true, false, net::OK},
      {"the listener cancels it", true, true, net::ERR_BLOCKED_BY_CLIENT},
      {"a redirect answer is ignored", true, false, net::OK, "ws://127.0.0.1:1/elsewhere"},
      {"a filter without patterns matches", true, true, net::ERR_BLOCKED_BY_CLIENT, "", {}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    heard.clear();
    // The server counts across rows, so each row compares with the count at its own start.
    const size_t sent_before = server.requests().size();
    if (test.listener) {
      interceptor->SetBeforeRequestListener(
          test.patterns, base::BindRepeating(
                             [](std::vector<std::string>* heard, bool cancel, std::string redirect,
                                const content::ResourceRequest& request,
                                TestRequestStages::VerdictCallback verdict) {
                               heard->push_back(request.url.href());
                               // The redirect points to another port. The row still expects
                               // net::OK from the original server, which shows that only the
                               // cancel part of the verdict takes effect.
                               std::move(verdict).Run(RequestVerdict{
                                   .cancel = cancel, .redirect_url = url::Url(redirect)});
                             },
                             &heard, test.cancel, std::string(test.redirect)));
    } else {
      // An empty callback leaves the session without a listener.
      interceptor->SetBeforeRequestListener({}, {});
    }
    // The answer depends on whether a listener exists, not on what it will decide, so it can be
    // checked before the handshake.
    EXPECT_EQ(client.WillInterceptWebSocket(&frame), test.listener);
    EXPECT_EQ(connect(), test.net_error);
    EXPECT_EQ(heard,
              test.listener ? std::vector<std::string>{url.href()} : std::vector<std::string>());
    // A handshake that succeeds reaches the server once; a cancelled one is stopped before
    // anything is sent.
    EXPECT_EQ(server.requests().size(), sent_before + (test.net_error == net::OK ? 1u : 0u));
  }
  content::SetContentClient(nullptr);
}

// A wss: handshake meets the session's listener first, then the certificate check of its
// network context: a chain no root vouches for is asked about, and unanswered it fails.
TEST_F(SessionContextTest, AWssHandshakeMeetsTheListenerThenTheCertificateCheck) {
  EmbedderBrowserClient client;
  content::ContentClient content_client;
  content_client.set_browser(&client);
  content::SetContentClient(&content_client);
  SessionContext* session = SessionContext::ForPartition("tls-sockets", true, base::Value::Dict());
  content::RenderProcessHost host(session);
  content::PageContents page(session);
  content::FrameHost frame(&page, nullptr, content::GlobalFrameId{host.GetID(), 1});
  // This authority is made up for the test and added to no trust store, so a chain it issues ends
  // at an unknown root.
  net::testing::TestCertificateAuthority root({.common_name = "Unknown Root"});
  net::testing::TlsIdentity identity;
  // The certificate names localhost, the host that the URL uses, which leaves the unknown issuer
  // as the one thing wrong with it. Issue() also fills in the matching private key.
  identity.chain_der = {root.Issue({.common_name = "localhost", .dns_names = {"localhost"}},
                                   &identity.private_key_der)};
  net::testing::TestHttpServer server(
      [](const net::testing::ReceivedRequest& request) { return std::string(); },
      std::move(identity));
  const url::Url url("wss://localhost:" + std::to_string(server.port()) + "/chat");
  std::vector<std::string> heard;
  TestRequestStages* interceptor = TestRequestStages::ForSession(session);
  // With the same server and certificate, the error shows how far each handshake got: let go on,
  // it fails at the certificate; cancelled, it never comes to that check.
  for (const bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled" : "let go on");
    interceptor->SetBeforeRequestListener(
        {"wss://*/*"}, base::BindRepeating(
                           [](std::vector<std::string>* heard, bool cancel,
                              const content::ResourceRequest& request,
                              TestRequestStages::VerdictCallback verdict) {
                             heard->push_back(request.url.href());
                             std::move(verdict).Run(RequestVerdict{.cancel = cancel});
                           },
                           &heard, cancel));
    std::optional<int> net_error;
    base::RunLoop run_loop;
    content::ConnectWebSocket(
        &frame, url, url,
        std::make_unique<RecordingHandshakeClient>(&net_error, run_loop.QuitClosure()));
    run_loop.Run();
    EXPECT_EQ(net_error, cancel ? net::ERR_BLOCKED_BY_CLIENT : net::ERR_CERT_AUTHORITY_INVALID);
  }
  // The listener heard both attempts, including the one that later failed on its certificate, so
  // it is asked first.
  EXPECT_EQ(heard, (std::vector<std::string>{url.href(), url.href()}));
  // The failed certificate check ends the connection before any HTTP request is sent.
  EXPECT_TRUE(server.requests().empty());
  content::SetContentClient(nullptr);
}

// Stands for a network context's end of its TLS-configuration client pipe.
class RecordingTlsClient : public net::TlsConfigClient {
 public:
  explicit RecordingTlsClient(net::NetworkContextParams& params)
      : receiver_(this, params.tls_config_client_receiver.Take()) {
    // Runs when the session drops its end of the pipe. The pointer to `gone` stays valid because
    // receiver_ is declared last and therefore destroyed first.
    receiver_.set_disconnect_handler(base::BindOnce([](bool* gone) { *gone = true; }, &gone));
  }
  void OnTlsConfigUpdated(const net::TlsConfig& config) override { configs.push_back(config); }

  std::vector<net::TlsConfig> configs;
  bool gone = false;

 private:
  ipc::Receiver<net::TlsConfigClient> receiver_;
};

// Sets the two fields the test varies and leaves the others at the engine's defaults, so two
// results differ only where their arguments do.
net::TlsConfig TlsConfigWith(net::TlsVersion lowest, std::vector<uint16_t> disabled) {
  net::TlsConfig config;
  config.version_min = lowest;
  config.disabled_cipher_suites = std::move(disabled);
  return config;
}

// A configuration set before a network context exists reaches it through its parameters; one set
// later goes through the client of the newest context, the older one's pipe being closed.
TEST_F(SessionContextTest, TheTlsConfigurationReachesTheSessionsNetworkContexts) {
  SessionContext* session = SessionContext::ForPartition("tls", true, {});
  EXPECT_EQ(session->GetTlsConfig(), net::TlsConfig()) << "the engine's defaults";
  const net::TlsConfig early = TlsConfigWith(net::TlsVersion::kTls13, {0xc02b});
  // No context has a client yet: the session only keeps it.
  session->SetTlsConfig(early);
  EXPECT_EQ(session->GetTlsConfig(), early);

  net::CertVerifierCreationParams cert_params;
  net::NetworkContextParams first_params;
  NetworkContextParamsConfigure(session, &first_params, &cert_params);
  EXPECT_EQ(first_params.initial_tls_config, early);
  ASSERT_TRUE(first_params.tls_config_client_receiver.is_valid());
  // Plays the network context's part from here on, receiving what the session sends.
  RecordingTlsClient first(first_params);

  const net::TlsConfig later = TlsConfigWith(net::TlsVersion::kTls12, {0x1301, 0x1302});
  session->SetTlsConfig(later);
  // The update travels through a pipe and arrives in a later task, so the test runs the loop until
  // it is there. A count of 1 also shows that `early` was not sent again.
  ASSERT_TRUE(RunUntil([&] { return first.configs.size() == 1; }));
  EXPECT_EQ(first.configs[0], later);
  EXPECT_EQ(session->GetTlsConfig(), later);

  net::NetworkContextParams second_params;
  NetworkContextParamsConfigure(session, &second_params, &cert_params);
  EXPECT_EQ(second_params.initial_tls_config, later);
  // Held in an optional so that the test can destroy it in the middle and act out a network
  // context that goes away.
  std::optional<RecordingTlsClient> second(second_params);
  // Configuring the second context made the session replace its client, which closes the first
  // pipe.
  ASSERT_TRUE(RunUntil([&] { return first.gone; })) << "the older pipe is closed";

  const net::TlsConfig last = TlsConfigWith(net::TlsVersion::kTls13, {});
  session->SetTlsConfig(last);
  ASSERT_TRUE(RunUntil([&] { return second->configs.size() == 1; }));
  EXPECT_EQ(second->configs[0], last);
  // The first client still has its single update, so the last change went to the newest context
  // alone.
  EXPECT_EQ(first.configs.size(), 1u);

  // A context that went away leaves the session its configuration.
  second.reset();
  // Gives the session's end a chance to notice the closed pipe before the next change.
  base::RunLoop().RunUntilIdle();
  session->SetTlsConfig(early);
  // Setting a configuration stores it even when nobody is left at the other end.
  EXPECT_EQ(session->GetTlsConfig(), early);
}

TEST_F(SessionContextTest, ANetworkContextGetsTheSessionsCrossOriginAccessList) {
  SessionContext* session = SessionContext::ForPartition("cors", true, {});
  const url::Origin app("brindlex-app", "main", -1);
  // The allow pattern covers api.example with its subdomains, and the block pattern takes out one
  // of them, admin.api.example, on port 8443 only.
  const net::CorsOriginPattern api{.protocol = "https",
                                   .domain = "api.example",
                                   .domain_match_mode = net::CorsDomainMatchMode::kAllowSubdomains};
  const net::CorsOriginPattern admin{
      .protocol = "https",
      .domain = "admin.api.example",
      .port = 8443,
      .port_match_mode = net::CorsPortMatchMode::kAllowOnlySpecifiedPort};
  session->GetSharedCorsOriginAccessList().SetForOrigin(app, {api}, {admin});

  net::CertVerifierCreationParams cert_params;
  net::NetworkContextParams params;
  NetworkContextParamsConfigure(session, &params, &cert_params);
  // Stops the test unless there is exactly one record, because the next line takes a reference to
  // the first.
  ASSERT_EQ(params.cors_origin_access_list.size(), 1u);
  const net::CorsOriginAccessPatterns& patterns = params.cors_origin_access_list[0];
  EXPECT_EQ(patterns.source_origin.Serialize(), app.Serialize());
  EXPECT_EQ(patterns.allow_patterns, std::vector<net::CorsOriginPattern>{api});
  EXPECT_EQ(patterns.block_patterns, std::vector<net::CorsOriginPattern>{admin});

  // The engine's own way for a context that is no session gives the same records.
  InMemoryContext stranger;
  // Gives a plain context the same lists, so the records made for a session can be compared with
  // those the engine makes by itself.
  stranger.GetSharedCorsOriginAccessList().SetForOrigin(app, {api}, {admin});
  const net::NetworkContextParams& engine_params =
      stranger.GetDefaultStoragePartition()->GetNetworkContextParams();
  ASSERT_EQ(engine_params.cors_origin_access_list.size(), 1u);
  // Compared with the session's records rather than with the literals, so the two ways of building
  // them cannot drift apart unnoticed.
  EXPECT_EQ(engine_params.cors_origin_access_list[0].allow_patterns, patterns.allow_patterns);
  EXPECT_EQ(engine_params.cors_origin_access_list[0].block_patterns, patterns.block_patterns);
}

}  // namespace
}  // namespace brindlex
