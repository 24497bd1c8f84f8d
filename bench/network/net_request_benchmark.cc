// Script request benchmark (by hand; not in ctest):
//   out/Default/bench/network/net_request_benchmark
//   request  an application's main script reads 100 MiB from its own loopback server with a
//            script request (netUtilities.request(), its response read as a stream), timed by the
//            script from the call to the response's end; against the plain script runtime's own
//            http client (http.get) reading the same body from the same kind of server, timed the
//            same way, in the same run; target at most 1.5
// After the ratio it prints the peak memory (VmHWM) of each kind of run.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/common/ratio_reporter.h"
#include "bench/common/run_executable.h"
#include "engine/base/file_path.h"
#include "engine/base/files.h"
#include "engine/base/logging.h"
#include "engine/base/scoped_temp_dir.h"

namespace {

// Serves 100 MiB on a loopback port, reads it back by `mode` ("request": the script request;
// "plain": Node's http client) and writes the milliseconds it took to the result file.
constexpr char kReaderScript[] = R"JS(
const http = require('http');
const [mode, resultPath] = process.argv.slice(-2);
const body = Buffer.alloc(100 << 20, 0x61);
const server = http.createServer((request, response) => {
  response.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': body.length });
  response.end(body);
});
const app = mode === 'request' ? require('brindlex').app : null;
const finish = (milliseconds) => {
  require('fs').writeFileSync(resultPath, String(milliseconds));
  server.close();
  if (app)
    app.quit();
};
const read = (response, start) => {
  let size = 0;
  response.on('data', (chunk) => { size += chunk.length; });
  response.on('end', () => finish(size === body.length ? Number(process.hrtime.bigint() - start) / 1e6 : -1));
};
const run = () => server.listen(0, '127.0.0.1', () => {
  const url = `http://127.0.0.1:${server.address().port}/body`;
  const start = process.hrtime.bigint();
  if (mode === 'plain')
    return http.get(url, (response) => read(response, start));
  const request = require('brindlex').netUtilities.request(url);
  request.on('response', (response) => read(response, start));
  request.end();
});
if (app)
  app.whenReady().then(run);
else
  run();
)JS";

struct Fixture {
  static Fixture& Get() {
    static Fixture* const fixture = new Fixture;
    return *fixture;
  }
  base::ScopedTempDir dir;
  base::FilePath app;
  long peak_kb[2] = {0, 0};

 private:
  Fixture() {
    CHECK(dir.CreateUniqueTempDir());
    app = dir.GetPath().Append("reader");
    CHECK(base::CreateDirectory(app));
    CHECK(base::WriteFile(app.Append("package.json"), R"({"name":"reader","main":"main.js"})"));
    CHECK(base::WriteFile(app.Append("main.js"), kReaderScript));
  }
};

void ReadBody(benchmark::State& state, const std::string& mode) {
  Fixture& fixture = Fixture::Get();
  const base::FilePath result = fixture.dir.GetPath().Append(mode + "-ms");
  const base::FilePath script = fixture.app.Append("main.js");
  std::vector<std::string> environment = {
      "XDG_CONFIG_HOME=" + fixture.dir.GetPath().Append("config").value(),
      "XDG_CACHE_HOME=" + fixture.dir.GetPath().Append("cache").value()};
  if (mode == "plain")
    environment.push_back("BRINDLEX_RUN_AS_NODE=1");
  const std::string target = mode == "plain" ? script.value() : fixture.app.value();
  for (auto _ : state) {
    base::DeleteFile(result);
    std::string milliseconds;
    const long peak_kb = brindlex::bench::RunExecutable(
        BRINDLEX_EXECUTABLE, {target, mode, result.value()}, environment);
    if (peak_kb < 0 || !base::ReadFileToString(result, &milliseconds) ||
        std::stod(milliseconds) < 0) {
      state.SkipWithError("the reader did not read the body");
      return;
    }
    long& kept = fixture.peak_kb[mode == "plain" ? 1 : 0];
    kept = std::max(kept, peak_kb);
    state.SetIterationTime(std::stod(milliseconds) / 1000);
  }
}

void BM_ScriptRequest100MiB(benchmark::State& state) {
  ReadBody(state, "request");
}
BENCHMARK(BM_ScriptRequest100MiB)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_PlainRuntimeHttpGet100MiB(benchmark::State& state) {
  ReadBody(state, "plain");
}
BENCHMARK(BM_PlainRuntimeHttpGet100MiB)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  brindlex::bench::RatioReporter reporter(
      "Script requests",
      {{.label = "a script request of 100 MiB / the plain runtime's http.get of the same",
        .measured = "BM_ScriptRequest100MiB",
        .baseline = "BM_PlainRuntimeHttpGet100MiB",
        .target = 1.5}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  std::printf("peak memory: application %ld KiB, plain runtime %ld KiB\n",
              Fixture::Get().peak_kb[0], Fixture::Get().peak_kb[1]);
  benchmark::Shutdown();
  return 0;
}
