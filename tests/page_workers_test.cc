// Black-box tests of pages' dedicated workers: the built `brindlex` runs the applications under
// apps/page_workers, whose main scripts serve a page and its worker scripts on loopback servers
// and print the lines of the page's table of cases.
#include <string>

#include "engine/base/file_path.h"
#include "gtest/gtest.h"
#include "tests/app_test.h"

namespace brindlex {
namespace {

using blackbox::Describe;
using blackbox::ProcessResult;

constexpr char kExecutable[] = BRINDLEX_EXECUTABLE;
constexpr char kAppsDir[] = BRINDLEX_PAGE_WORKERS_APPS_DIR;

class PageWorkersTest : public blackbox::AppTest {
 protected:
  ProcessResult Run(std::string_view app) {
    return RunInHome(kExecutable, {"brindlex", base::FilePath(kAppsDir).Append(app).value()});
  }
};

// A worker echoes a structured clone with its name; one that never yields is terminated while the
// page goes on; an uncaught error reaches the worker's own listeners and then the Worker object as
// a cancelable ErrorEvent with its place; importScripts() runs scripts in order and throws a
// NetworkError for one that is missing; a script of another origin, or none at all, fires a plain
// error event; the global's chain, location, navigator and interfaces (no DOM); ports and buffers
// move with a message, a worker's own channel works, and nothing after close() reaches the page;
// blob: and data: scripts (the latter with an opaque origin); a module worker with an import;
// bad arguments throw the standard's exceptions.
TEST_F(PageWorkersTest, Basics) {
  const ProcessResult result = Run("basics");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "echo: first true [[\"a\",1]]\n"
            "a looping worker terminated: looping, terminated, heard after: false\n"
            "uncaught error: ErrorEvent \"Uncaught RangeError: top-level trouble\" throws.js:3 "
            "cancelable=true; worker saw: Uncaught RangeError: top-level trouble at line 3\n"
            "importScripts: 2 NetworkError function\n"
            "another origin refused: Event error\n"
            "a script that is missing: Event error\n"
            "the global: DedicatedWorkerGlobalScope > WorkerGlobalScope > EventTarget > Object | "
            "self=true name=\"described\" location=/global.js true origin=true | navigator: true "
            "true true true | Event:function EventTarget:function MessageEvent:function "
            "ErrorEvent:function AbortController:function MessageChannel:function "
            "DOMException:function URL:function TextEncoder:function TextDecoder:function "
            "atob:function Blob:function FileReader:function FormData:function "
            "ReadableStream:function DOMMatrix:function structuredClone:function "
            "queueMicrotask:function setTimeout:function document:undefined window:undefined "
            "Worker:undefined fetch:undefined | illegal: TypeError\n"
            "ports, buffers and close(): through a worker's own channel: hello; got 8 bytes; the "
            "page's buffer now 0; nothing after close\n"
            "blob: and data: scripts: blob true, data null\n"
            "a module worker: module: 42 function TypeError\n"
            "bad arguments: TypeError SyntaxError TypeError TypeError TypeError TypeError\n")
      << Describe(result);
}

// The nodeIntegrationInWorker setting gives a page's worker Node: require and process (of the
// worker type), a file read with fs and a module required beside the worker's file, the global
// still the worker's; a page without it, Node in the page or not, gives its worker neither.
TEST_F(PageWorkersTest, NodeIntegrationInWorker) {
  const ProcessResult result = Run("node");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "with the setting: require: function, process: object\n"
            "with the setting: process.type: worker\n"
            "with the setting: read: a file of the application\n"
            "with the setting: module: hello, worker\n"
            "with the setting: still a worker: true\n"
            "without it: require: undefined, process: undefined\n"
            "with Node in the page only: require: undefined, process: undefined\n")
      << Describe(result);
}

// EventSource against loopback servers: a stream's fields, comments, CRLF, LF and CR line ends,
// typed events and ids, the retry time and a reconnection that sends the last id back; an answer
// that is no event stream, or not found, closes the source; another origin's stream is read only
// where it allows the page; a source closed before it opens hears nothing; the interface's
// constants, chain and errors.
TEST_F(PageWorkersTest, EventSource) {
  const ProcessResult result = Run("event_source");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "a stream and its reconnection: 0 /events false: open(1), message \"first\" id=1 own, "
            "ping \"a\\nb\" id=1, message \"no space\" id=1 own, message \"carriage\" id=1 own, "
            "tagged \"last\" id=7, error(0), open(1), message \"again\" id=7 own; closed 2\n"
            "not an event stream: error(2)\n"
            "not found: error(2)\n"
            "another origin that allows it: open(1), message \"from the other origin\" id= OTHER\n"
            "another origin that does not: error(0)\n"
            "closed before it opens: 2 heard 0\n"
            "the interface: 0 1 2 2 [object EventSource] true TypeError SyntaxError TypeError\n"
            "the servers saw:\n"
            "  /events #1 accept=text/event-stream last-event-id=-\n"
            "  /events #2 accept=text/event-stream last-event-id=7\n"
            "  other /allowed origin=PAGE\n"
            "  other /denied origin=PAGE\n")
      << Describe(result);
}

}  // namespace
}  // namespace brindlex
