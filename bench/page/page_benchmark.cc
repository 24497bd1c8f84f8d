// Page benchmark: a 10 KiB local page with one inline script.
//   cold   page created → the page's load finished, in a renderer launched for it; against the
//          plain script runtime's `-e 0` (a bare start of Node and V8) in the same run; target
//          at most 1.3
//   warm   a same-process navigation of the loaded page to it again; against the in-process work
//          it cannot avoid (parse the HTML with gumbo, make a V8 context, run the script) in the
//          same run; target at most 3
//   digest  crypto.subtle.digest('SHA-256') of 64 MiB in a loaded page, from the call to its
//          promise's result; against the plain script runtime's own crypto.subtle doing the same
//          in the same run; target at most 1.2
//   table  a page that builds a 10,000-row table with createElement and appendChild and queries
//          it (the page's native-backed DOM, measured as warm navigations to it); against the
//          same script over plain objects in the bare script engine, in the same run; target at
//          most 3 over what each takes beyond an empty script
//   URL    parsing 100k URLs in a page's script (its URL class over the engine's parser), timed by
//          the page itself; against the plain runtime's script doing the same; target at most 1.2
//   window an application's page window with a small page, from its creation to its page's
//          ready-to-show, timed by the application's main script; against the plain runtime's
//          `-e 0`; target at most 1.5
//   scheme the same page loaded again and again in an application, served by its main script's
//          handle() of a privileged scheme (read from disk per request, as a file: load reads
//          it), timed by the application; against the same application loading it from file:;
//          target at most 1.3
//   body   a page's fetch() of a 100 MiB body from a loopback server, read whole with
//          arrayBuffer(), timed by the page; against the application's main script reading the
//          same body from the same server's socket directly; target at most 2
// After the ratios it prints the peak memory (VmHWM) of the main process and of the renderer.
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <node.h>
#include <uv.h>
#include <v8.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "bench/common/ratio_reporter.h"
#include "bench/common/run_executable.h"
#include "engine/base/command_line.h"
#include "engine/base/files.h"
#include "engine/base/logging.h"
#include "engine/base/run_loop.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/base/single_thread_task_executor.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/content/child_process_main.h"
#include "engine/content/content_switches.h"
#include "engine/content/frame_host.h"
#include "engine/content/page_contents.h"
#include "engine/content/render_process_host.h"
#include "engine/content/testing/render_process_host_testing.h"
#include "engine/ipc/ipc_support.h"
#include "engine/ipc/message_pump_epoll.h"
#include "engine/renderer/html_document.h"

namespace {

constexpr char kInlineScript[] =
    "let total = 0; for (let i = 0; i < 1000; ++i) total += i; document.title = 'sum ' + total;";

// Builds the table and queries it: written against the few DOM calls that the plain objects of
// kPlainDocument answer too.
constexpr char kTableScript[] = R"JS(
const table = document.createElement('table');
const rows = document.createElement('tbody');
table.appendChild(rows);
for (let i = 0; i < 10000; i++) {
  const row = document.createElement('tr');
  for (let j = 0; j < 3; j++) {
    const cell = document.createElement('td');
    if (j === 1) cell.className = 'x';
    cell.appendChild(document.createTextNode('r' + i + 'c' + j));
    row.appendChild(cell);
  }
  rows.appendChild(row);
}
document.body.appendChild(table);
document.title = 'found ' + (table.querySelectorAll('td.x').length + table.getElementsByTagName('tr').length);
)JS";

// Plain objects with the calls kTableScript makes: children in arrays, queries that walk them.
constexpr char kPlainDocument[] = R"JS(
function PlainNode(tag, text) { this.tagName = tag; this.className = ''; this.text = text; this.parent = null; this.children = []; }
PlainNode.prototype.appendChild = function (child) { this.children.push(child); child.parent = this; return child; };
PlainNode.prototype.walk = function (visit) { for (const child of this.children) { visit(child); child.walk(visit); } };
PlainNode.prototype.querySelectorAll = function (selector) {
  const [tag, name] = selector.split('.');
  const found = [];
  this.walk((node) => { if (node.tagName === tag && node.className.split(' ').includes(name)) found.push(node); });
  return found;
};
PlainNode.prototype.getElementsByTagName = function (tag) { const found = []; this.walk((node) => { if (node.tagName === tag) found.push(node); }); return found; };
var document = {
  body: new PlainNode('body', ''), title: '',
  createElement(tag) { return new PlainNode(tag, ''); },
  createTextNode(text) { return new PlainNode('#text', text); },
};
)JS";

std::string TablePageHtml(bool with_table) {
  return std::string("<!doctype html><html><head><title>table</title></head><body><script>") +
         (with_table ? kTableScript : "") + "</script></body></html>";
}

// Parses 100k URLs, each resolved against a base, and leaves the milliseconds it took in
// `elapsed`.
constexpr char kUrlParseLoop[] =
    "const base = 'https://example.com/dir/page.html';"
    "const start = performance.now(); let total = 0;"
    "for (let i = 0; i < 100000; ++i) total += new URL('../a/' + i + '/./b?q=' + i + '#f', "
    "base).href.length;"
    "const elapsed = performance.now() - start;";

std::string PageHtml() {
  std::string html = "<!doctype html><html><head><title>bench</title><script>";
  html += kInlineScript;
  html += "</script></head><body>";
  while (html.size() < 10 * 1024 - 32)
    html += "<p class=row>Some text of the page, a paragraph at a time.</p>";
  return html + "</body></html>";
}

// An application that loads a page `count` times after one warm-up load, from file: or from a
// scheme its main script serves, and writes the mean milliseconds of a load to `result`.
// Arguments after the application: file|scheme, the page's path, the result's path, the count.
constexpr char kSchemeBenchMainScript[] = R"(
const { app, protocol, webContents } = require('brindlex');
const fs = require('fs');
const [mode, pagePath, resultPath, count] = process.argv.slice(-4);
protocol.registerSchemesAsPrivileged([{ scheme: 'bench', privileges: { standard: true } }]);
app.whenReady().then(() => {
  protocol.handle('bench', async () => new Response(await fs.promises.readFile(pagePath),
                                                    { headers: { 'content-type': 'text/html' } }));
  const page = new webContents.WebContents({ show: false });
  const url = mode === 'scheme' ? 'bench://app/page.html' : 'file://' + pagePath;
  let left = Number(count);
  let start;
  page.on('did-finish-load', () => {
    if (start === undefined)
      start = performance.now();
    else if (--left === 0) {
      fs.writeFileSync(resultPath, String((performance.now() - start) / Number(count)));
      return app.quit();
    }
    page.loadURL(url);
  });
  page.loadURL(url);
});
)";

struct Fixture {
  base::ScopedTempDir dir;
  base::FilePath scheme_bench_app;
  url::Url page_url;
  url::Url table_url;
  url::Url empty_table_url;
  url::Url url_parse_page_url;
  std::string html;
  long renderer_peak_kb = 0;

  Fixture() {
    CHECK(dir.CreateUniqueTempDir());
    html = PageHtml();
    page_url = Write("page.html", html);
    scheme_bench_app = dir.GetPath().Append("scheme-bench");
    CHECK(base::CreateDirectory(scheme_bench_app));
    CHECK(base::WriteFile(scheme_bench_app.Append("package.json"),
                          R"({"name": "scheme-bench", "main": "main.js"})"));
    CHECK(base::WriteFile(scheme_bench_app.Append("main.js"), kSchemeBenchMainScript));
    table_url = Write("table.html", TablePageHtml(true));
    empty_table_url = Write("empty.html", TablePageHtml(false));
    url_parse_page_url =
        Write("url_parse.html", std::string("<!doctype html><title>0</title><script>") +
                                    kUrlParseLoop + "document.title = String(elapsed);</script>");
  }
  url::Url Write(const std::string& name, const std::string& text) {
    CHECK(base::WriteFile(dir.GetPath().Append(name), text));
    return url::Url("file://" + dir.GetPath().Append(name).value());
  }
  static Fixture& Get() {
    static Fixture* const fixture = new Fixture;
    return *fixture;
  }
};

long PeakRssKb(int pid) {
  std::ifstream status("/proc/" + (pid ? std::to_string(pid) : std::string("self")) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0)
      return std::stol(line.substr(6));
  }
  return 0;
}

void RunUntil(const std::function<bool()>& done) {
  while (!done()) {
    base::RunLoop run_loop;
    base::SingleThreadTaskRunner::GetCurrentDefault()->PostDelayedTask(
        FROM_HERE, run_loop.QuitClosure(), base::Microseconds(50));
    run_loop.Run();
  }
}

void LoadAndWait(content::PageContents* page, const url::Url& target) {
  page->GetController().LoadURL(target);
  RunUntil([&] { return !page->IsLoading(); });
}

void BM_ColdPageLoad(benchmark::State& state) {
  Fixture& fixture = Fixture::Get();
  for (auto _ : state) {
    auto page = content::PageContents::Create(content::PageContents::CreateParams(nullptr));
    LoadAndWait(page.get(), fixture.page_url);
    state.PauseTiming();
    fixture.renderer_peak_kb =
        std::max(fixture.renderer_peak_kb,
                 PeakRssKb(page->GetPrimaryMainFrame()->GetProcess()->GetProcessId()));
    page.reset();
    content::DestroyOwnedRenderProcessHostsForTesting();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ColdPageLoad)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Runs the executable with `arguments` and `extra_environment` before the process's own, and
// waits for it; false when it cannot start.
bool RunExecutable(std::vector<std::string> arguments, std::vector<std::string> extra_environment) {
  return brindlex::bench::RunExecutable(BRINDLEX_EXECUTABLE, std::move(arguments),
                                        std::move(extra_environment)) >= 0;
}

// Runs the plain script runtime with `arguments` (after "-e") and waits for it; false when it
// cannot start.
bool RunPlainRuntime(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "-e");
  return RunExecutable(std::move(arguments), {"BRINDLEX_RUN_AS_NODE=1"});
}

void BM_PlainRuntimeStart(benchmark::State& state) {
  for (auto _ : state) {
    if (!RunPlainRuntime({"0"})) {
      state.SkipWithError("the plain runtime could not be started");
      return;
    }
  }
}
BENCHMARK(BM_PlainRuntimeStart)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_WarmNavigation(benchmark::State& state) {
  Fixture& fixture = Fixture::Get();
  auto page = content::PageContents::Create(content::PageContents::CreateParams(nullptr));
  LoadAndWait(page.get(), fixture.page_url);
  for (auto _ : state)
    LoadAndWait(page.get(), fixture.page_url);
  fixture.renderer_peak_kb =
      std::max(fixture.renderer_peak_kb,
               PeakRssKb(page->GetPrimaryMainFrame()->GetProcess()->GetProcessId()));
  page.reset();
  content::DestroyOwnedRenderProcessHostsForTesting();
}
BENCHMARK(BM_WarmNavigation)->Unit(benchmark::kMicrosecond);

constexpr char kDigestSetup[] = "globalThis.big = new Uint8Array(64 << 20).fill(7); 0";
constexpr char kDigestCall[] = "crypto.subtle.digest('SHA-256', big).then((d) => d.byteLength)";

void BM_PageDigest64MiB(benchmark::State& state) {
  Fixture& fixture = Fixture::Get();
  auto page = content::PageContents::Create(content::PageContents::CreateParams(nullptr));
  LoadAndWait(page.get(), fixture.page_url);
  auto run = [&](const char* script) {
    bool done = false;
    bool ok = false;
    page->GetPrimaryMainFrame()->ExecuteScriptInWorld(
        script, 0,
        base::BindOnce(
            [](bool* done, bool* ok, bool result, const std::string&) {
              *done = true;
              *ok = result;
            },
            &done, &ok));
    RunUntil([&] { return done; });
    return ok;
  };
  if (!run(kDigestSetup) || !run(kDigestCall)) {
    state.SkipWithError("the page could not digest");
    return;
  }
  for (auto _ : state)
    run(kDigestCall);
  page.reset();
  content::DestroyOwnedRenderProcessHostsForTesting();
}
BENCHMARK(BM_PageDigest64MiB)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The plain runtime times its own digests (after one that warms it up), so that its start is
// not counted; each iteration is one child's mean.
void BM_PlainRuntimeDigest64MiB(benchmark::State& state) {
  Fixture& fixture = Fixture::Get();
  const std::string result_path = fixture.dir.GetPath().Append("digest-seconds").value();
  const std::string script =
      "const big = new Uint8Array(64 << 20).fill(7);"
      "(async () => { await crypto.subtle.digest('SHA-256', big);"
      "const start = performance.now();"
      "for (let i = 0; i < 4; ++i) await crypto.subtle.digest('SHA-256', big);"
      "require('fs').writeFileSync(process.argv[1], String((performance.now() - start) / 4000));"
      "})()";
  for (auto _ : state) {
    std::string seconds;
    if (!RunPlainRuntime({script, result_path}) ||
        !base::ReadFileToString(base::FilePath(result_path), &seconds)) {
      state.SkipWithError("the plain runtime did not time its digests");
      return;
    }
    state.SetIterationTime(std::stod(seconds));
  }
}
BENCHMARK(BM_PlainRuntimeDigest64MiB)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

void BM_PageUrlParse(benchmark::State& state) {
  Fixture& fixture = Fixture::Get();
  auto page = content::PageContents::Create(content::PageContents::CreateParams(nullptr));
  for (auto _ : state) {
    LoadAndWait(page.get(), fixture.url_parse_page_url);
    state.SetIterationTime(std::stod(base::UTF16ToUTF8(page->GetTitle())) / 1000);
  }
  page.reset();
  content::DestroyOwnedRenderProcessHostsForTesting();
}
BENCHMARK(BM_PageUrlParse)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

// The plain runtime times its own loop, so that its start is not counted.
void BM_PlainRuntimeUrlParse(benchmark::State& state) {
  Fixture& fixture = Fixture::Get();
  const std::string result_path = fixture.dir.GetPath().Append("url-parse-ms").value();
  const std::string script =
      std::string(kUrlParseLoop) + "require('fs').writeFileSync(process.argv[1], String(elapsed));";
  for (auto _ : state) {
    std::string milliseconds;
    if (!RunPlainRuntime({script, result_path}) ||
        !base::ReadFileToString(base::FilePath(result_path), &milliseconds)) {
      state.SkipWithError("the plain runtime did not time its parsing");
      return;
    }
    state.SetIterationTime(std::stod(milliseconds) / 1000);
  }
}
BENCHMARK(BM_PlainRuntimeUrlParse)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

// An application whose main script opens one page window on a small page and writes how long
// the window took from its creation to its page's ready-to-show, and the event it timed: where
// the renderer reports no first layout, the end of the load stands in for it (the bench's label
// says so).
constexpr char kWindowAppScript[] = R"JS(
const { app, BrowserWindow } = require('brindlex');
app.whenReady().then(() => {
  const start = process.hrtime.bigint();
  const win = new BrowserWindow({ show: false });
  const elapsed = () => Number(process.hrtime.bigint() - start) / 1e6;
  let written = false;
  const done = (milliseconds, event) => {
    if (written)
      return;
    written = true;
    require('fs').writeFileSync(process.argv[process.argv.length - 1], `${milliseconds} ${event}`);
    app.quit();
  };
  win.webContents.once('ready-to-show', () => done(elapsed(), 'ready-to-show'));
  // A first layout comes before the load ends; give it a moment past the load.
  win.webContents.once('did-finish-load', () => {
    const loaded = elapsed();
    setTimeout(() => done(loaded, 'did-finish-load'), 500);
  });
  win.loadFile(require('path').join(__dirname, 'page.html'));
});
)JS";

void BM_WindowReadyToShow(benchmark::State& state) {
  Fixture& fixture = Fixture::Get();
  const base::FilePath app = fixture.dir.GetPath().Append("window-app");
  const std::string result_path = fixture.dir.GetPath().Append("window-ms").value();
  if (!base::CreateDirectory(app) ||
      !base::WriteFile(app.Append("package.json"), R"({"name":"window-app","main":"main.js"})") ||
      !base::WriteFile(app.Append("main.js"), kWindowAppScript) ||
      !base::WriteFile(app.Append("page.html"), PageHtml())) {
    state.SkipWithError("cannot write the application");
    return;
  }
  // The application's settings go to the run's own folder.
  const std::vector<std::string> environment = {
      "XDG_CONFIG_HOME=" + fixture.dir.GetPath().Append("config").value(),
      "XDG_CACHE_HOME=" + fixture.dir.GetPath().Append("cache").value()};
  for (auto _ : state) {
    std::string result;
    base::DeleteFile(base::FilePath(result_path));
    if (!RunExecutable({app.value(), result_path}, environment) ||
        !base::ReadFileToString(base::FilePath(result_path), &result)) {
      state.SkipWithError("the application did not time its window");
      return;
    }
    const size_t space = result.find(' ');
    const std::string event = space == std::string::npos ? "" : result.substr(space + 1);
    const double milliseconds = std::stod(result.substr(0, space));
    state.SetIterationTime(milliseconds / 1000);
    state.SetLabel("until " + event);
  }
}
BENCHMARK(BM_WindowReadyToShow)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

// The application's mean load of the page from `mode` ("file" or "scheme"), 50 loads a run.
void SchemeBenchLoads(benchmark::State& state, const std::string& mode) {
  Fixture& fixture = Fixture::Get();
  const std::string result_path = fixture.dir.GetPath().Append("scheme-bench-ms").value();
  const std::string page_path = fixture.dir.GetPath().Append("page.html").value();
  for (auto _ : state) {
    std::string milliseconds;
    base::DeleteFile(base::FilePath(result_path));
    if (!RunExecutable({fixture.scheme_bench_app.value(), mode, page_path, result_path, "50"},
                       {"XDG_CONFIG_HOME=" + fixture.dir.GetPath().Append("config").value(),
                        "XDG_CACHE_HOME=" + fixture.dir.GetPath().Append("cache").value()}) ||
        !base::ReadFileToString(base::FilePath(result_path), &milliseconds)) {
      state.SkipWithError("the application did not time its loads");
      return;
    }
    state.SetIterationTime(std::stod(milliseconds) / 1000);
  }
}

void BM_ScriptSchemePageLoad(benchmark::State& state) {
  SchemeBenchLoads(state, "scheme");
}
BENCHMARK(BM_ScriptSchemePageLoad)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_FilePageLoadInApplication(benchmark::State& state) {
  SchemeBenchLoads(state, "file");
}
BENCHMARK(BM_FilePageLoadInApplication)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

// An application whose main script serves 100 MiB on a loopback port and writes how long
// reading it took, in milliseconds: by a page's fetch() ("page", timed by the page from the call
// to the end of arrayBuffer()) or by the main script's own request ("socket").
constexpr char kBodyAppScript[] = R"JS(
const http = require('http');
const { app, webContents } = require('brindlex');
const [mode, resultPath] = process.argv.slice(-2);
const body = Buffer.alloc(100 << 20, 0x61);
const server = http.createServer((request, response) => {
  if (request.url === '/') {
    response.writeHead(200, { 'Content-Type': 'text/html' });
    return response.end('<title>body</title>');
  }
  response.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': body.length });
  response.end(body);
});
const finish = (milliseconds) => {
  require('fs').writeFileSync(resultPath, String(milliseconds));
  server.close();
  app.quit();
};
app.whenReady().then(() => server.listen(0, '127.0.0.1', async () => {
  const url = `http://127.0.0.1:${server.address().port}`;
  if (mode === 'socket') {
    const start = process.hrtime.bigint();
    http.get(`${url}/body`, (response) => {
      let size = 0;
      response.on('data', (chunk) => { size += chunk.length; });
      response.on('end', () => finish(size === body.length ? Number(process.hrtime.bigint() - start) / 1e6 : -1));
    });
    return;
  }
  const page = new webContents.WebContents({ show: false });
  page.once('did-finish-load', async () => finish(await page.mainFrame.executeJavaScript(`(async () => {
    const start = performance.now();
    const bytes = await (await fetch('/body')).arrayBuffer();
    return bytes.byteLength === ${body.length} ? performance.now() - start : -1;
  })()`)));
  page.loadURL(`${url}/`);
}));
)JS";

// The body application's time for `mode` ("page" or "socket").
void BodyBenchLoads(benchmark::State& state, const std::string& mode) {
  Fixture& fixture = Fixture::Get();
  const base::FilePath app = fixture.dir.GetPath().Append("body-app");
  const std::string result_path = fixture.dir.GetPath().Append("body-ms").value();
  if (!base::CreateDirectory(app) ||
      !base::WriteFile(app.Append("package.json"), R"({"name":"body-app","main":"main.js"})") ||
      !base::WriteFile(app.Append("main.js"), kBodyAppScript)) {
    state.SkipWithError("cannot write the application");
    return;
  }
  for (auto _ : state) {
    std::string milliseconds;
    base::DeleteFile(base::FilePath(result_path));
    if (!RunExecutable({app.value(), mode, result_path},
                       {"XDG_CONFIG_HOME=" + fixture.dir.GetPath().Append("config").value(),
                        "XDG_CACHE_HOME=" + fixture.dir.GetPath().Append("cache").value()}) ||
        !base::ReadFileToString(base::FilePath(result_path), &milliseconds) ||
        std::stod(milliseconds) < 0) {
      state.SkipWithError("the application did not read the body");
      return;
    }
    state.SetIterationTime(std::stod(milliseconds) / 1000);
  }
}

void BM_PageFetch100MiB(benchmark::State& state) {
  BodyBenchLoads(state, "page");
}
BENCHMARK(BM_PageFetch100MiB)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_LoopbackRead100MiB(benchmark::State& state) {
  BodyBenchLoads(state, "socket");
}
BENCHMARK(BM_LoopbackRead100MiB)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// What a navigation's document costs at the least: the parse, a context, the script.
class InProcessEngine {
 public:
  InProcessEngine() {
    platform_ = node::MultiIsolatePlatform::Create(2);
    v8::V8::InitializePlatform(platform_.get());
    v8::V8::Initialize();
    allocator_ = node::ArrayBufferAllocator::Create();
    CHECK_EQ(uv_loop_init(&loop_), 0);
    isolate_ = v8::Isolate::Allocate();
    platform_->RegisterIsolate(isolate_, &loop_);
    v8::Isolate::CreateParams params;
    params.array_buffer_allocator = allocator_.get();
    v8::Isolate::Initialize(isolate_, params);
  }
  v8::Isolate* isolate() const { return isolate_; }
  static InProcessEngine& Get() {
    static InProcessEngine* const engine = new InProcessEngine;
    return *engine;
  }

 private:
  std::unique_ptr<node::MultiIsolatePlatform> platform_;
  std::unique_ptr<node::ArrayBufferAllocator> allocator_;
  uv_loop_t loop_;
  v8::Isolate* isolate_;
};

// Runs `code` in a new context of the isolate (in the caller's handle scope); false, with the
// benchmark skipped with its error, when it throws.
bool RunInNewContext(v8::Isolate* isolate, const std::string& code, benchmark::State& state) {
  v8::Local<v8::Context> context = v8::Context::New(isolate);
  v8::Context::Scope context_scope(context);
  v8::Local<v8::String> source = v8::String::NewFromUtf8(isolate, code.c_str()).ToLocalChecked();
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Script> script;
  v8::Local<v8::Value> result;
  if (!v8::Script::Compile(context, source).ToLocal(&script) ||
      !script->Run(context).ToLocal(&result)) {
    v8::String::Utf8Value error(isolate, try_catch.Exception());
    state.SkipWithError(*error ? *error : "the script did not run");
    return false;
  }
  benchmark::DoNotOptimize(result);
  return true;
}

void BM_InProcessFloor(benchmark::State& state) {
  Fixture& fixture = Fixture::Get();
  v8::Isolate* isolate = InProcessEngine::Get().isolate();
  v8::Isolate::Scope isolate_scope(isolate);
  for (auto _ : state) {
    v8::HandleScope handle_scope(isolate);
    std::unique_ptr<renderer::DomNode> document = renderer::ParseHtmlDocument(fixture.html);
    benchmark::DoNotOptimize(document.get());
    if (!RunInNewContext(isolate, std::string("var document = {};") + kInlineScript, state))
      return;
  }
}
BENCHMARK(BM_InProcessFloor)->Unit(benchmark::kMicrosecond);

// Warm navigations to the table page, less those to the same page with an empty script: the
// time the table's script takes in the page.
void BM_TableInPage(benchmark::State& state) {
  Fixture& fixture = Fixture::Get();
  auto page = content::PageContents::Create(content::PageContents::CreateParams(nullptr));
  LoadAndWait(page.get(), fixture.table_url);
  if (page->GetTitle() != u"found 20000") {
    state.SkipWithError("the table's script did not run to its end");
    return;
  }
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    LoadAndWait(page.get(), fixture.table_url);
    const auto middle = std::chrono::steady_clock::now();
    LoadAndWait(page.get(), fixture.empty_table_url);
    const auto end = std::chrono::steady_clock::now();
    const std::chrono::duration<double> table = middle - start;
    const std::chrono::duration<double> empty = end - middle;
    state.SetIterationTime(std::max(table.count() - empty.count(), 1e-6));
  }
  if (page->GetTitle() != u"table")
    state.SkipWithError("the empty page did not load");
  page.reset();
  content::DestroyOwnedRenderProcessHostsForTesting();
}
BENCHMARK(BM_TableInPage)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

// The same script over plain objects in a fresh context of the bare engine.
void BM_TableOnPlainObjects(benchmark::State& state) {
  v8::Isolate* isolate = InProcessEngine::Get().isolate();
  v8::Isolate::Scope isolate_scope(isolate);
  const std::string code = std::string(kPlainDocument) + kTableScript + "document.title";
  for (auto _ : state) {
    v8::HandleScope handle_scope(isolate);
    if (!RunInNewContext(isolate, code, state))
      return;
  }
}
BENCHMARK(BM_TableOnPlainObjects)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

// Parsing 40,000 nested elements against 40,000 sibling ones: past the nesting cap the parser
// reads no deeper, so a deep page costs what a flat page of its size does.
std::string RepeatedMarkup(std::string_view open, std::string_view close, int times) {
  std::string html = "<!doctype html><body>";
  for (int i = 0; i < times; ++i)
    html += open;
  html += "text";
  for (int i = 0; i < times; ++i)
    html += close;
  return html;
}

void BM_ParseNested40k(benchmark::State& state) {
  const std::string html = RepeatedMarkup("<div>", "</div>", 40000);
  for (auto _ : state)
    benchmark::DoNotOptimize(renderer::ParseHtmlDocument(html));
}
BENCHMARK(BM_ParseNested40k)->Unit(benchmark::kMillisecond);

void BM_ParseFlat40k(benchmark::State& state) {
  const std::string html = RepeatedMarkup("<div></div>", "", 40000);
  for (auto _ : state)
    benchmark::DoNotOptimize(renderer::ParseHtmlDocument(html));
}
BENCHMARK(BM_ParseFlat40k)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  base::CommandLine::Init(argc, argv);
  const base::CommandLine& command_line = *base::CommandLine::ForCurrentProcess();
  if (command_line.GetSwitchValueASCII(content::switches::kProcessType) ==
      content::switches::kRendererProcess) {
    return content::RendererMain(content::MainFunctionParams(command_line));
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  ipc::ScopedIpcSupport ipc_support;
  base::SingleThreadTaskExecutor executor(ipc::MessagePumpEpoll::Create());
  brindlex::bench::RatioReporter reporter(
      "ratios to what a page load cannot avoid, in the same run",
      {{.label = "cold page load / plain runtime -e 0",
        .measured = "BM_ColdPageLoad",
        .baseline = "BM_PlainRuntimeStart",
        .target = 1.3},
       {.label = "warm navigation / parse + context + script in process",
        .measured = "BM_WarmNavigation",
        .baseline = "BM_InProcessFloor",
        .target = 3.0},
       {.label = "page SHA-256 digest of 64 MiB / plain runtime's",
        .measured = "BM_PageDigest64MiB",
        .baseline = "BM_PlainRuntimeDigest64MiB",
        .target = 1.2},
       {.label = "10,000-row table in a page / the same script on plain objects",
        .measured = "BM_TableInPage",
        .baseline = "BM_TableOnPlainObjects",
        .target = 3.0},
       {.label = "URL parse x100k in a page / in the plain runtime",
        .measured = "BM_PageUrlParse",
        .baseline = "BM_PlainRuntimeUrlParse",
        .target = 1.2},
       {.label = "window with page: creation -> ready-to-show / plain runtime -e 0",
        .measured = "BM_WindowReadyToShow",
        .baseline = "BM_PlainRuntimeStart",
        .target = 1.5},
       {.label = "page from a script-served scheme / from file:, in an application",
        .measured = "BM_ScriptSchemePageLoad",
        .baseline = "BM_FilePageLoadInApplication",
        .target = 1.3},
       {.label = "a page's fetch of 100 MiB / the same body read from the socket",
        .measured = "BM_PageFetch100MiB",
        .baseline = "BM_LoopbackRead100MiB",
        .target = 2.0},
       {.label = "parsing 40,000 nested elements / 40,000 siblings",
        .measured = "BM_ParseNested40k",
        .baseline = "BM_ParseFlat40k",
        .target = 1.5}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  std::printf("peak memory: main process %ld KiB, renderer %ld KiB\n", PeakRssKb(0),
              Fixture::Get().renderer_peak_kb);
  benchmark::Shutdown();
  return 0;
}
