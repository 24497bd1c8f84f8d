/*
 * These tests send requests through a real InterceptingResponderFactory and check who met them:
 * the fake network notes each URL it serves in served_, and the test listener notes each it hears
 * in heard_. The first test walks one URL through a table of listener verdicts. The second shows
 * that a scheme handler keeps a request from both lists, and that removing the handler brings both
 * back into play.
 */
#include "src/browser/intercepting_responder_factory.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/run_loop.h"
#include "engine/base/single_thread_task_executor.h"
#include "engine/content/browser_context.h"
#include "engine/content/testing/url_loader_testing.h"
#include "engine/net/net_errors.h"
#include "gtest/gtest.h"
#include "src/browser/scheme_handler_registry.h"
#include "src/browser/testing/request_stage_testing.h"

namespace brindlex {
namespace {

// Serves http(s) with a body naming the URL, and counts what it served.
class FakeNetworkFactory : public content::URLLoaderFactory {
 public:
  explicit FakeNetworkFactory(std::vector<std::string>* served) : served_(served) {}
  bool CanServe(const content::ResourceRequest& request) override {
    return request.url.SchemeIsHTTPOrHTTPS();
  }
  // Runs the callback before it returns, and leaves net_error at its default, which the table
  // below expects to read as net::OK.
  void Load(const content::ResourceRequest& request, Callback callback) override {
    served_->push_back(request.url.href());
    content::URLLoaderResult result;
    result.body = "network:" + request.url.href();
    std::move(callback).Run(std::move(result));
  }

 private:
  // Not owned: it points at the fixture's served_, which outlives the factory made in each Load().
  std::vector<std::string>* served_;
};

class InMemoryContext : public content::BrowserContext {
 public:
  base::FilePath GetPath() override { return base::FilePath(); }
  bool IsInMemory() override { return true; }
};

class InterceptingResponderFactoryTest : public testing::Test {
 protected:
  // Builds a fresh factory for each call and waits for the result before the factory goes out of
  // scope. No expectation in these tests looks at the process id 7 or the factory type 2.
  content::URLLoaderResult Load(const std::string& url) {
    InterceptingResponderFactory factory(&session_, &registry_.intercepted(), 7, kNoFrameRoutingId,
                                         std::nullopt, 2,
                                         std::make_unique<FakeNetworkFactory>(&served_));
    content::ResourceRequest request;
    request.url = url::Url(url);
    return content::testing::LoadAndWait(factory, request);
  }

  // Declared first, so it exists before the members below and is destroyed after them.
  base::SingleThreadTaskExecutor executor_;
  InMemoryContext session_;
  // A reference to the stages object found for session_, so session_ must be declared above it.
  TestRequestStages& interceptor_ = *TestRequestStages::ForSession(&session_);
  SchemeHandlerRegistry registry_;
  std::vector<std::string> served_;
  std::vector<std::string> heard_;
};

TEST_F(InterceptingResponderFactoryTest, TheListenersVerdictDecidesWhatReachesTheNetwork) {
  const struct {
    const char* name;
    std::vector<std::string> patterns;
    // "go", "cancel", "redirect" or "drop" (the verdict let go unanswered).
    std::string verdict;
    int net_error;
    bool reached_network;
    bool listener_heard;
  } cases[] = {
      {"no listener", {}, "", net::OK, true, false},
      {"goes on", {"<all_urls>"}, "go", net::OK, true, true},
      {"cancelled", {"https://a.example/*"}, "cancel", net::ERR_BLOCKED_BY_CLIENT, false, true},
      {"redirected", {"https://a.example/x"}, "redirect", net::OK, false, true},
      {"let go unanswered", {"<all_urls>"}, "drop", net::ERR_BLOCKED_BY_CLIENT, false, true},
      {"filtered out", {"https://b.example/*"}, "cancel", net::OK, true, false},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // Both lists belong to the fixture and would otherwise carry entries over from the row before,
    // which would spoil the size checks.
    served_.clear();
    heard_.clear();
    if (test.verdict.empty()) {
      interceptor_.SetBeforeRequestListener({}, {});
    } else {
      // The stages object lives through all rows, so each row's listener takes the place of the
      // one set before it.
      interceptor_.SetBeforeRequestListener(
          test.patterns, base::BindRepeating(
                             [](std::vector<std::string>* heard, std::string verdict,
                                const content::ResourceRequest& request,
                                TestRequestStages::VerdictCallback callback) {
                               heard->push_back(request.url.href());
                               // A "drop" verdict matches no branch, so the callback is destroyed
                               // without being run when the listener returns. The row expects that
                               // to block the request just as a cancel does.
                               if (verdict == "cancel")
                                 std::move(callback).Run(RequestVerdict{.cancel = true});
                               else if (verdict == "redirect")
                                 std::move(callback).Run(RequestVerdict{
                                     .redirect_url = url::Url("https://c.example/")});
                               else if (verdict == "go")
                                 std::move(callback).Run(RequestVerdict());
                             },
                             &heard_, test.verdict));
    }
    const content::URLLoaderResult result = Load("https://a.example/x");
    EXPECT_EQ(result.net_error, test.net_error);
    // Compares exact sizes, so a request served or heard twice fails the test as well.
    EXPECT_EQ(served_.size(), test.reached_network ? 1u : 0u);
    EXPECT_EQ(heard_.size(), test.listener_heard ? 1u : 0u);
    EXPECT_EQ(result.head.redirect_url.href(),
              test.verdict == "redirect" ? "https://c.example/" : "");
  }
}

// The listener matches all URLs and lets them go on, so an empty heard_ after the first load can
// only mean that the handler took the request before the listeners' stage.
TEST_F(InterceptingResponderFactoryTest, AnInterceptedSchemeIsAnsweredByItsHandlerAlone) {
  interceptor_.SetBeforeRequestListener(
      {"<all_urls>"},
      base::BindRepeating(
          [](std::vector<std::string>* heard, const content::ResourceRequest& request,
             TestRequestStages::VerdictCallback callback) {
            heard->push_back(request.url.href());
            std::move(callback).Run(RequestVerdict());
          },
          &heard_));
  registry_.RegisterInterceptHandler(
      "https", SchemeHandlerKind::kAny,
      base::BindRepeating([](const content::ResourceRequest& request,
                             std::unique_ptr<content::URLLoaderClient> client) {
        // Head, one chunk, then completion: the waiting side gathers them into the single body
        // "handler:/x".
        client->OnReceiveResponse(content::ResponseHead());
        client->OnReceiveBodyChunk("handler:" + request.url.path());
        client->OnComplete(net::OK);
      }));
  EXPECT_EQ(Load("https://a.example/x").body, "handler:/x");
  EXPECT_TRUE(served_.empty());
  EXPECT_TRUE(heard_.empty()) << "a handled scheme never reaches the listeners";

  // The fixture hands the factory a pointer to the registry's own table, so the next load no
  // longer finds "https" there. It passes the listener and reaches the network, which leaves one
  // entry in heard_ from two loads.
  registry_.UnregisterInterceptHandler("https");
  EXPECT_EQ(Load("https://a.example/x").body, "network:https://a.example/x");
  EXPECT_EQ(heard_.size(), 1u);
}

}  // namespace
}  // namespace brindlex
