/*
 * Runs StartURLLoad() from start to finish against a browser client whose factories, throttles and
 * interceptors are scripted through its public fields. The fixture's Load() fills in the params,
 * spins a run loop until the callback has run and hands back the result, so a test reads as a URL
 * going in and an answer coming out. Throttles and interceptors write to one log held by the
 * client, which is how the order of the stages is checked. The client lives as long as the test,
 * so a later load sees the switches and log entries an earlier one left unless the test resets
 * them.
 */
#include "engine/content/url_loading.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/files.h"
#include "engine/base/location.h"
#include "engine/base/run_loop.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/base/single_thread_task_executor.h"
#include "engine/base/task_runner.h"
#include "engine/content/content_browser_client.h"
#include "engine/content/content_client.h"
#include "engine/content/default_url_loader_factory.h"
#include "engine/net/net_errors.h"
#include "gtest/gtest.h"

namespace content {
namespace {

// Answers every request with a fixed body, from a posted task.
class FixedFactory : public URLLoaderFactory {
 public:
  explicit FixedFactory(std::string body) : body_(std::move(body)) {}
  bool CanServe(const ResourceRequest& request) override { return true; }
  void Load(const ResourceRequest& request, Callback callback) override {
    URLLoaderResult result;
    // The suffix makes a throttle's change to the request visible in the answer: with body_ "app
    // page" and the header set, the result is "app page+throttled".
    result.body = body_ + (request.headers.count("x-throttled") ? "+throttled" : "");
    base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE,
        base::BindOnce([](Callback callback,
                          URLLoaderResult result) { std::move(callback).Run(std::move(result)); },
                       std::move(callback), std::move(result)));
  }

 private:
  const std::string body_;
};

// Answers inside Load(), as a factory of the embedder may.
class AtOnceFactory : public URLLoaderFactory {
 public:
  bool CanServe(const ResourceRequest& request) override { return true; }
  void Load(const ResourceRequest& request, Callback callback) override {
    URLLoaderResult result;
    result.body = "at once";
    // The callback runs before Load() returns, so a test that uses this factory passes only if
    // StartURLLoad() itself puts off the answer.
    std::move(callback).Run(std::move(result));
  }
};

// hop://N/ redirects to hop://N-1/; hop://0/ answers "arrived".
class HoppingFactory : public URLLoaderFactory {
 public:
  bool CanServe(const ResourceRequest& request) override { return true; }
  void Load(const ResourceRequest& request, Callback callback) override {
    URLLoaderResult result;
    const int hops = std::stoi(request.url.host());
    if (hops > 0)
      result.head.redirect_url = url::Url("hop://" + std::to_string(hops - 1) + "/");
    else
      result.body = "arrived";
    base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE,
        base::BindOnce([](Callback callback,
                          URLLoaderResult result) { std::move(callback).Run(std::move(result)); },
                       std::move(callback), std::move(result)));
  }
};

// Logs the stage it is called at and returns the code it was built with; net::OK lets the load go
// on. The log is not owned and must outlive the throttle.
class RecordingThrottle : public URLLoaderThrottle {
 public:
  RecordingThrottle(std::string name, std::vector<std::string>* log, int start, int response)
      : name_(std::move(name)), log_(log), start_(start), response_(response) {}
  int WillStartRequest(ResourceRequest* request) override {
    log_->push_back(name_ + " start " + request->url.href());
    // Written through the pointer, so the change travels on with the request. It is set even when
    // start_ is an error, and a second throttle setting the same key changes nothing.
    request->headers["x-throttled"] = "1";
    return start_;
  }
  int WillProcessResponse(const url::Url& response_url, ResponseHead* head) override {
    log_->push_back(name_ + " response");
    return response_;
  }
  const char* GetNameForLogging() override { return "RecordingThrottle"; }

 private:
  const std::string name_;
  std::vector<std::string>* const log_;
  const int start_;
  const int response_;
};

// Takes the request or leaves it, from a posted task.
class TestInterceptor : public URLLoaderRequestInterceptor {
 public:
  // A body means that this interceptor takes the request and answers with it; nullopt means that
  // it leaves the request to the next.
  TestInterceptor(std::vector<std::string>* log, std::optional<std::string> body)
      : log_(log), body_(std::move(body)) {}
  void MaybeCreateLoader(const ResourceRequest& request,
                         BrowserContext* browser_context,
                         LoaderCallback callback) override {
    // Logged when asked, not when the posted reply runs, so the log shows the order of asking.
    log_->push_back(body_ ? "interceptor takes" : "interceptor leaves");
    // Left null when there is no body, and a null handler is how an interceptor declines.
    RequestHandler handler;
    if (body_) {
      // The body is copied into the handler, which therefore needs nothing from the interceptor
      // when it runs later.
      handler = base::BindOnce(
          [](std::string body, const ResourceRequest&, URLLoaderFactory::Callback callback) {
            URLLoaderResult result;
            result.body = std::move(body);
            std::move(callback).Run(std::move(result));
          },
          *body_);
    }
    base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE,
        base::BindOnce([](LoaderCallback callback,
                          RequestHandler handler) { std::move(callback).Run(std::move(handler)); },
                       std::move(callback), std::move(handler)));
  }

 private:
  std::vector<std::string>* const log_;
  const std::optional<std::string> body_;
};

class TestBrowserClient : public ContentBrowserClient {
 public:
  void RegisterNonNetworkNavigationURLLoaderFactories(int frame_tree_node_id,
                                                      URLLoaderFactoryMap* factories) override {
    // Read before the client adds its own entries, so it records what the engine put in the map.
    had_file_factory = factories->contains(url::kFileScheme);
    (*factories)["app"] = std::make_unique<FixedFactory>("app page");
    (*factories)["now"] = std::make_unique<AtOnceFactory>();
    (*factories)["hop"] = std::make_unique<HoppingFactory>();
  }
  void RegisterNonNetworkSubresourceURLLoaderFactories(int render_process_id,
                                                       int render_frame_id,
                                                       const url::Origin& origin,
                                                       URLLoaderFactoryMap* factories) override {
    // This has to come before the file: entry below is added, or it would read true even when the
    // engine had mapped no file factory.
    had_file_factory = factories->contains(url::kFileScheme);
    (*factories)["hop"] = std::make_unique<HoppingFactory>();
    if (add_file_for_subresources)
      (*factories)[url::kFileScheme] = std::make_unique<DefaultURLLoaderFactory>();
  }
  std::vector<std::unique_ptr<URLLoaderRequestInterceptor>> WillCreateURLLoaderRequestInterceptors(
      int frame_tree_node_id,
      int64_t navigation_id) override {
    std::vector<std::unique_ptr<URLLoaderRequestInterceptor>> interceptors;
    // The interceptors are made in list order, and that is the order in which they are asked.
    for (const std::optional<std::string>& body : interceptor_bodies)
      interceptors.push_back(std::make_unique<TestInterceptor>(&log, body));
    return interceptors;
  }
  std::vector<std::unique_ptr<URLLoaderThrottle>> CreateURLLoaderThrottles(
      const ResourceRequest& request,
      BrowserContext* browser_context,
      int frame_tree_node_id,
      int64_t navigation_id) override {
    std::vector<std::unique_ptr<URLLoaderThrottle>> throttles;
    // The scripted failures sit at opposite ends: "first" can fail at the start, which shows
    // whether "second" is still asked, and "second" can fail at the response, after "first" has
    // let it pass.
    throttles.push_back(std::make_unique<RecordingThrottle>("first", &log, first_start, net::OK));
    throttles.push_back(
        std::make_unique<RecordingThrottle>("second", &log, net::OK, second_response));
    return throttles;
  }

  bool WillCreateURLLoaderFactory(BrowserContext* browser_context,
                                  FrameHost* frame,
                                  int render_process_id,
                                  URLLoaderFactoryType type,
                                  const url::Origin& request_initiator,
                                  std::optional<int64_t> navigation_id,
                                  int64_t source_id,
                                  std::unique_ptr<URLLoaderFactory>* factory,
                                  bool* bypass_redirect_checks,
                                  bool* disable_secure_dns) override {
    // Recorded before the switch is looked at, so factories that are not taken over count too.
    factories_made.push_back({type, navigation_id});
    if (!wrap_network_factory)
      return false;
    *factory = std::make_unique<WrappingFactory>(std::move(*factory));
    // By now *factory is the wrapper, which owns the factory that was passed in.
    return true;
  }

  // Answers requests for wrapped://, and hands the rest to the factory it took over.
  class WrappingFactory : public URLLoaderFactory {
   public:
    explicit WrappingFactory(std::unique_ptr<URLLoaderFactory> wrapped)
        : wrapped_(std::move(wrapped)) {}
    bool CanServe(const ResourceRequest& request) override { return true; }
    void Load(const ResourceRequest& request, Callback callback) override {
      // Forwarding keeps the original callback, so the wrapped factory answers the caller
      // directly.
      if (request.url.scheme() != "wrapped")
        return wrapped_->Load(request, std::move(callback));
      URLLoaderResult result;
      result.body = "wrapper saw " + request.url.href();
      std::move(callback).Run(std::move(result));
    }

   private:
    std::unique_ptr<URLLoaderFactory> wrapped_;
  };

  // What the client was told about the requester: a navigation comes with its id, a sub-resource
  // with nullopt.
  struct FactoryMade {
    URLLoaderFactoryType type;
    std::optional<int64_t> navigation_id;
  };
  bool wrap_network_factory = false;
  std::vector<FactoryMade> factories_made;
  bool add_file_for_subresources = false;
  // Empty until one of the register calls runs, so a comparison with true or false also fails when
  // the client was not asked at all.
  std::optional<bool> had_file_factory;
  // One entry for each interceptor to create, nullopt for one that declines.
  std::vector<std::optional<std::string>> interceptor_bodies;
  int first_start = net::OK;
  int second_response = net::OK;
  // The throttles and interceptors hold pointers to this vector, so tests clear it in place.
  std::vector<std::string> log;
};

class URLLoadingTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.CreateUniqueTempDir());
    ASSERT_TRUE(base::WriteFile(dir_.GetPath().Append("a.js"), "file body"));
    file_url_ = "file://" + dir_.GetPath().value() + "/a.js";
    content_client_.set_browser(&client_);
    SetContentClient(&content_client_);
  }
  // The global pointer refers to a member of the fixture, so it is dropped before the members are
  // destroyed.
  void TearDown() override { SetContentClient(nullptr); }

  // The load's answer, and whether it came only after StartURLLoad() returned.
  URLLoaderResult Load(const std::string& url,
                       bool navigation,
                       url::Origin initiator = url::Origin()) {
    URLLoadParams params;
    params.request.url = url::Url(url);
    params.request.is_navigation = navigation;
    // Follows the rule that a sub-resource has id 0. The takeover test expects to see this same 7
    // in the client.
    params.navigation_id = navigation ? 7 : 0;
    params.frame_tree_node_id = 3;
    params.initiator_origin = std::move(initiator);
    // The callback writes to this local through a pointer, so Load() must not return before it has
    // run. The run loop below holds it here until the quit closure is called; a load that gave no
    // answer would hang the test.
    std::optional<URLLoaderResult> answer;
    base::RunLoop run_loop;
    StartURLLoad(std::move(params), base::BindOnce(
                                        [](std::optional<URLLoaderResult>* answer,
                                           base::OnceClosure quit, URLLoaderResult result) {
                                          *answer = std::move(result);
                                          std::move(quit).Run();
                                        },
                                        &answer, run_loop.QuitClosure()));
    // Nothing has spun the loop yet, so a value here could come only from a callback run inside
    // the call.
    EXPECT_FALSE(answer.has_value()) << "answered inside StartURLLoad()";
    run_loop.Run();
    return answer.value_or(URLLoaderResult());
  }

  // Declared first, so it exists before the members below and is destroyed after them. The
  // factories post to the current default task runner, which needs it.
  base::SingleThreadTaskExecutor executor_;
  base::ScopedTempDir dir_;
  std::string file_url_;
  TestBrowserClient client_;
  ContentClient content_client_;
};

// One file is loaded under five conditions, so a difference in the outcome comes from who asks and
// from what the client adds. The expected factory flag is about the engine's own entry, which is
// why the last row expects false and still gets the file.
TEST_F(URLLoadingTest, FilesAreServedOnlyWhereAFileFactoryIsMapped) {
  const url::Origin file_origin = url::Url(file_url_).GetOrigin();
  const url::Origin web_origin("https", "example.com", 443);
  struct Case {
    const char* name;
    bool navigation;
    url::Origin initiator;
    bool client_adds_file;
    bool expect_engine_file_factory;
    int net_error;
  } cases[] = {
      {"a navigation", true, url::Origin(), false, true, net::OK},
      {"a file document's sub-resource", false, file_origin, false, true, net::OK},
      {"a web page's sub-resource", false, web_origin, false, false, net::ERR_ACCESS_DENIED},
      {"an opaque document's sub-resource", false, url::Origin(), false, false,
       net::ERR_ACCESS_DENIED},
      {"a web page's sub-resource, the embedder allowing it", false, web_origin, true, false,
       net::OK},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    client_.add_file_for_subresources = test.client_adds_file;
    // Without the reset, the value of the previous row could pass for this one's.
    client_.had_file_factory.reset();
    const URLLoaderResult result = Load(file_url_, test.navigation, test.initiator);
    EXPECT_EQ(client_.had_file_factory, test.expect_engine_file_factory);
    EXPECT_EQ(result.net_error, test.net_error);
    if (test.net_error == net::OK) {
      EXPECT_EQ(result.body, "file body");
    }
  }
}

TEST_F(URLLoadingTest, MappedSchemesGoToTheirFactoryAndOthersToTheChain) {
  EXPECT_EQ(Load("app://host/index.html", true).body, "app page+throttled");
  // Still answered from a task of its own.
  EXPECT_EQ(Load("now://host/", true).body, "at once");
  // Sub-resources have maps of their own: the navigation's scheme is not there.
  EXPECT_EQ(Load("app://host/x.js", false).net_error, net::ERR_UNKNOWN_URL_SCHEME);
  // Neither the engine nor this client maps data:, so the request goes to the browser context's
  // chain, which decodes the URL.
  EXPECT_EQ(Load("data:,plain", false, url::Origin("https", "example.com", 443)).body, "plain");
  // Neither the map nor the chain can serve this scheme.
  EXPECT_EQ(Load("unknown://x", true).net_error, net::ERR_UNKNOWN_URL_SCHEME);
}

TEST_F(URLLoadingTest, ThrottlesRunInOrderAtBothStagesAndCanEndTheLoad) {
  EXPECT_EQ(Load("app://host/", true).net_error, net::OK);
  EXPECT_EQ(client_.log,
            (std::vector<std::string>{"first start app://host/", "second start app://host/",
                                      "first response", "second response"}));

  client_.log.clear();
  client_.first_start = net::ERR_BLOCKED_BY_CLIENT;
  EXPECT_EQ(Load("app://host/", true).net_error, net::ERR_BLOCKED_BY_CLIENT);
  // The error from "first" ends the load at once: "second" is not asked to start, and no response
  // stage follows.
  EXPECT_EQ(client_.log, std::vector<std::string>{"first start app://host/"});

  client_.log.clear();
  client_.first_start = net::OK;
  client_.second_response = net::ERR_BLOCKED_BY_RESPONSE;
  const URLLoaderResult blocked = Load("app://host/", true);
  EXPECT_EQ(blocked.net_error, net::ERR_BLOCKED_BY_RESPONSE);
  // The factory did produce "app page+throttled", but an error from the response stage replaces
  // the whole result, body included.
  EXPECT_EQ(blocked.body, "");

  // A load that fails in its factory reaches no response stage.
  client_.log.clear();
  EXPECT_EQ(Load("unknown://x", true).net_error, net::ERR_UNKNOWN_URL_SCHEME);
  EXPECT_EQ(client_.log,
            (std::vector<std::string>{"first start unknown://x", "second start unknown://x"}));
}

TEST_F(URLLoadingTest, TheFirstInterceptorWithAHandlerServesANavigation) {
  // One that declines, one that takes the request, and one that must not be reached.
  client_.interceptor_bodies = {std::nullopt, "intercepted", "never asked"};
  const URLLoaderResult result = Load("app://host/", true);
  // No "+throttled" here, since the handler ignores the request and FixedFactory is never called.
  EXPECT_EQ(result.body, "intercepted");
  // Asking stops at the second interceptor, so there is no third entry. An intercepted answer
  // still goes through the throttles' response stage.
  EXPECT_EQ(client_.log,
            (std::vector<std::string>{"first start app://host/", "second start app://host/",
                                      "interceptor leaves", "interceptor takes", "first response",
                                      "second response"}));

  // Sub-resources are not offered to them.
  client_.log.clear();
  EXPECT_EQ(Load("data:,x", false).body, "x");
  // Two throttles at two stages make four entries. The interceptors are still configured, so being
  // asked would have added more.
  EXPECT_EQ(client_.log.size(), 4u);

  client_.interceptor_bodies = {std::nullopt, std::nullopt};
  // When they all decline, the load falls back to the factory mapped for the scheme.
  EXPECT_EQ(Load("app://host/", true).body, "app page+throttled");
}

// A navigation's redirect is the navigator's to follow; a sub-resource's is followed by the load,
// each hop seen by the throttles, up to the limit.
TEST_F(URLLoadingTest, SubResourcesFollowRedirectsAndNavigationsHearOfThem) {
  const URLLoaderResult navigation = Load("hop://2/", true);
  EXPECT_EQ(navigation.head.redirect_url.href(), "hop://1/");
  EXPECT_EQ(navigation.body, "");

  client_.log.clear();
  const URLLoaderResult followed = Load("hop://2/", false);
  EXPECT_EQ(followed.net_error, net::OK);
  EXPECT_EQ(followed.body, "arrived");
  // Two redirects make three requests, so there are three pairs of starts. There is one pair of
  // responses, because the heads that redirect do not reach that stage.
  EXPECT_EQ(client_.log, (std::vector<std::string>{"first start hop://2/", "second start hop://2/",
                                                   "first start hop://1/", "second start hop://1/",
                                                   "first start hop://0/", "second start hop://0/",
                                                   "first response", "second response"}));

  EXPECT_EQ(Load("hop://" + std::to_string(kMaxRedirects) + "/", false).body, "arrived");
  EXPECT_EQ(Load("hop://" + std::to_string(kMaxRedirects + 1) + "/", false).net_error,
            net::ERR_TOO_MANY_REDIRECTS);

  // A throttle may stop a hop.
  client_.log.clear();
  client_.first_start = net::ERR_BLOCKED_BY_CLIENT;
  EXPECT_EQ(Load("hop://1/", false).net_error, net::ERR_BLOCKED_BY_CLIENT);
}

TEST_F(URLLoadingTest, TheEmbedderMayTakeOverTheNetworkSideOfEveryLoad) {
  client_.wrap_network_factory = true;
  // Nothing maps wrapped: and the chain cannot serve it, so this body can come only from the
  // wrapper.
  EXPECT_EQ(Load("wrapped://a/", true).body, "wrapper saw wrapped://a/");
  EXPECT_EQ(Load("wrapped://b/", false).body, "wrapper saw wrapped://b/");
  // What the wrapper passes on still reaches the context's factories.
  EXPECT_EQ(Load("data:,plain", false).body, "plain");
  // A mapped scheme never meets the network side.
  EXPECT_EQ(Load("app://host/", true).body, "app page+throttled");
  // Two wrapped: loads and the data: load make three; the app: load was served from its map and
  // adds none.
  ASSERT_EQ(client_.factories_made.size(), 3u);
  EXPECT_EQ(client_.factories_made[0].type, URLLoaderFactoryType::kNavigation);
  EXPECT_EQ(client_.factories_made[0].navigation_id, 7);
  EXPECT_EQ(client_.factories_made[1].type, URLLoaderFactoryType::kDocumentSubResource);
  EXPECT_EQ(client_.factories_made[1].navigation_id, std::nullopt);

  client_.wrap_network_factory = false;
  // The same scheme fails once the client stops wrapping, which shows that the earlier answers
  // were the wrapper's.
  EXPECT_EQ(Load("wrapped://c/", true).net_error, net::ERR_UNKNOWN_URL_SCHEME);
}

}  // namespace
}  // namespace content
