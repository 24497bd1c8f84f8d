/*
 * Tests drive contents objects and their id map through real script calls, page and frame hosts
 * and test renderers that answer on the same thread. A fixture installs an emitter that writes
 * events into a script array, so a test typically makes an object, clears the log, acts, runs the
 * posted tasks and compares the entries with what it expects. Objects are reached both as script
 * wrappers and as raw pointers; the raw pointers dangle once a posted destroy has run, so ids are
 * saved beforehand. Windows, observers and menus belong to the test body and are unhooked before
 * it returns.
 */
#include "src/api/contents_object_impl.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/files.h"
#include "engine/base/location.h"
#include "engine/base/run_loop.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/base/task_runner.h"
#include "engine/base/thread_pool.h"
#include "engine/content/frame_host.h"
#include "engine/content/frame_tree_node.h"
#include "engine/content/page_contents.h"
#include "engine/content/page_zoom.h"
#include "engine/content/render_process_host.h"
#include "engine/content/testing/render_process_host_testing.h"
#include "engine/content/testing/test_renderer.h"
#include "engine/content/widget_host.h"
#include "engine/content/widget_host_view.h"
#include "engine/extensions/extension_page_observer.h"
#include "engine/extensions/view_type.h"
#include "engine/ipc/receiver.h"
#include "engine/ui/events.h"
#include "engine/ui/testing/screen_test_api.h"
#include "engine/ui/widget.h"
#include "engine/v8/testing/v8_test_environment.h"
#include "gtest/gtest.h"
#include "src/api/contents_converter.h"
#include "src/api/contents_id_map.h"
#include "src/api/contents_module.h"
#include "src/api/frame_converter.h"
#include "src/api/frame_object.h"
#include "src/api/guest_manager_module.h"
#include "src/bindings/context_menu_converter.h"
#include "src/bindings/event_emitter.h"
#include "src/browser/autofill_driver.h"
#include "src/browser/bluetooth_device_picker.h"
#include "src/browser/contents_object.h"
#include "src/browser/contents_object_observer.h"
#include "src/browser/network_identity.h"
#include "src/browser/permission_arbiter.h"
#include "src/browser/session_context.h"
#include "src/ipc/main_to_renderer_ipc.h"
#include "src/services/contents_permission_helper.h"
#include "src/services/guest_contents_delegate.h"
#include "src/services/guest_contents_registry.h"
#include "src/services/page_web_settings.h"
#include "src/services/page_zoom_controller.h"
#include "src/ui/host_window.h"
#include "src/ui/offscreen_contents_view.h"
#include "src/ui/offscreen_host_view.h"
#include "src/ui/owner_window_record.h"
#include "src/ui/testing/test_menu_model.h"
#include "src/ui/toolkit_page_view.h"
#include "src/ui/window_options.h"
#include "winsys/testing/window_test_api.h"

namespace brindlex {
namespace {

// Fake object addresses: the map never reads through them.
ContentsObjectImpl* Fake(uintptr_t n) {
  // Multiplying by 16 gives distinct non-null values for n from 1 up: Fake(1) is 0x10, Fake(2) is
  // 0x20. Zero would give null, which Find returns for an absent id, so the tests start at 1.
  return reinterpret_cast<ContentsObjectImpl*>(n * 16);
}

// Ids come from a counter, not from free slots: after 1, 2 and 3 are given and 2 is removed, the
// next Add answers 4. The second half opens two nested walks and removes an entry while both are
// open.
TEST(ContentsIdMapTest, IdsGrowFromOneAndRemovalWaitsForTheLastWalk) {
  ContentsIdMap map;
  EXPECT_EQ(map.Add(Fake(1)), 1);
  EXPECT_EQ(map.Add(Fake(2)), 2);
  EXPECT_EQ(map.Add(Fake(3)), 3);
  map.Remove(2);
  EXPECT_EQ(map.Find(2), nullptr);
  // Never reused.
  EXPECT_EQ(map.Add(Fake(4)), 4);

  // The walks nest, so two EndIteration calls are needed to close them. The repeated Remove of id
  // 1 stands for two parties that both report the same object gone; the second call has to change
  // nothing.
  map.BeginIteration();
  map.BeginIteration();
  map.Remove(1);
  map.Remove(1);
  EXPECT_EQ(map.Find(1), nullptr) << "a removed entry is found no longer at once";
  // The list's order is no part of the contract, so it is sorted by address before the comparison:
  // Fake(3) is 0x30 and comes before Fake(4) at 0x40. Ids 1 and 2 are both missing from it.
  std::vector<ContentsObjectImpl*> listed = map.ListAll();
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<ContentsObjectImpl*>{Fake(3), Fake(4)}));
  map.EndIteration();
  // One walk is still open at this point, and the removed id must stay hidden. After the last walk
  // ends the size is 2: four entries were added and two removed, and the double removal took
  // nothing else with it.
  EXPECT_EQ(map.Find(1), nullptr);
  map.EndIteration();
  EXPECT_EQ(map.Find(3), Fake(3));
  EXPECT_EQ(map.ListAll().size(), 2u);
}

TEST(ContentsIdMapTest, AnIdOnTheRemovedListIsTakenOffWhenAddedAgain) {
  ContentsIdMap map;
  map.BeginIteration();
  // The next id is removed before it is given (an object that went at once inside a walk).
  map.Remove(1);
  // Add has to strike the id from the pending removals. If it stayed there, Find would hide the
  // new object at once, and the end of the walk would drop it; the lookups before and after
  // EndIteration check these two moments.
  EXPECT_EQ(map.Add(Fake(7)), 1);
  EXPECT_EQ(map.Find(1), Fake(7));
  map.EndIteration();
  EXPECT_EQ(map.Find(1), Fake(7));
}

// The last id itself is still handed out; the Add after it ends the process with a message
// containing "used up" instead of wrapping round to a number already given. EXPECT_DEATH runs its
// statement in a child process, so the map in this one is left as it was.
TEST(ContentsIdMapDeathTest, TheCounterStopsAtItsLastId) {
  ContentsIdMap map;
  map.set_next_id_for_testing(ContentsIdMap::kLastId);
  EXPECT_EQ(map.Add(Fake(1)), ContentsIdMap::kLastId);
  EXPECT_DEATH(map.Add(Fake(2)), "used up");
}

// Contents objects over pages whose renderers answer on the test's thread. The emitter prototype
// logs every event as "name args" (JSON) into `log`.
class ContentsObjectTest : public v8_helpers::testing::V8Test {
 public:
  // Posted tasks, then the microtasks they queued.
  void RunTasks() {
    // Tasks come first because they can settle promises, whose reactions are microtasks. A task
    // that such a reaction posts is not run here; it waits for the next call.
    RunUntilIdle();
    isolate()->PerformMicrotaskCheckpoint();
  }

 protected:
  // V8Test::SetUp comes first because the script steps below need its isolate and context, and the
  // temporary directory must exist before files are written into it. A failed ASSERT leaves SetUp
  // at once, and gtest then skips the test body but still calls TearDown.
  void SetUp() override {
    V8Test::SetUp();
    base::ThreadPoolInstance::Create("ContentsObjectTest");
    base::ThreadPoolInstance::Get()->Start();
    ASSERT_TRUE(temp_dir_.CreateUniqueTempDir());
    WriteFile("a.html", "<title>A</title><p>a");
    WriteFile("b.html", "<title>B</title><p>b");
    WriteFile("untitled.html", "<p>no title");
    // An entry is the bare name when nothing follows the event object, otherwise the name, a space
    // and the JSON of the arguments: emit('x', event, 1, 'a') logs x [1,"a"]. The event object
    // itself is left out. Logging happens before the listeners run, so text that a listener
    // pushes, or events it causes, come after the entry. In the JSON array, undefined and
    // functions turn into null.
    SetEventEmitterPrototype(isolate(), RunScript(R"(globalThis.log = []; (class {
      on(name, listener) { ((this.listeners ||= {})[name] ||= []).push(listener); return this; }
      emit(name, event, ...args) {
        log.push(args.length ? name + ' ' + JSON.stringify(args) : name);
        for (const l of (this.listeners || {})[name] || []) l(event, ...args);
        return true;
      }
    }).prototype)")
                                            .As<v8::Object>());
    // The constructor is made a global so that test scripts can call new WebContents(...) and also
    // reach its prototype, as the initialiser test does when it plants _initContents.
    SetGlobal("WebContents",
              ContentsClassTemplate(isolate())->GetFunction(context()).ToLocalChecked());
  }

  // The script globals are dropped first, then the objects that are left are deleted while their
  // sessions and the thread pool still exist. RunUntilIdle lets tasks posted by those deletions
  // finish before the process hosts and sessions go. Screen and window system are reset because
  // their state is process-wide and would leak into the next test. The V8 teardown is last, since
  // the steps above still use the isolate.
  void TearDown() override {
    RunScript("globalThis.contents = undefined; globalThis.other = undefined;");
    for (ContentsObjectImpl* object : ContentsObjectImpl::ListAll())
      delete object;
    RunUntilIdle();
    content::DestroyOwnedRenderProcessHostsForTesting();
    SessionContext::DestroyAll();
    base::ThreadPoolInstance::Set(nullptr);
    display::ScreenTestApi::Reset();
    winsys::testing::ResetWindowSystemForTesting();
    V8Test::TearDown();
  }

 public:
  // Writing a name again replaces the file's contents, which the device tests use to give a.html
  // another body. The ASSERT returns from this helper alone; the test that called it goes on,
  // marked as failed.
  void WriteFile(const std::string& name, const std::string& contents) {
    ASSERT_TRUE(base::WriteFile(temp_dir_.GetPath().Append(name), contents));
  }
  std::string FileUrl(const std::string& name) const {
    return "file://" + temp_dir_.GetPath().Append(name).value();
  }

  // `new WebContents(<options>)` as the global `contents`.
  ContentsObjectImpl* Make(const std::string& options = "{}") {
    // The options are script source pasted into the call, so they can be a literal or the name of
    // a global, as MakeOffscreen uses them. A further call replaces the global contents but leaves
    // the earlier object alive; a test that needs it in script saves it first, usually as other.
    // Options that make the constructor throw go through RunScriptExpectingException instead.
    v8::Local<v8::Value> wrapper =
        RunScript("globalThis.contents = new WebContents(" + options + ")");
    return WrappedNativeObjectFromWrapper<ContentsObjectImpl>(isolate(), wrapper);
  }

  // The ASSERT checks that the load was accepted, not that it succeeded: a missing file passes
  // here and ends in an error page. Running the tasks lets the renderer answer, so the load is
  // finished on return. The object is not touched after that, because a listener may have
  // destroyed it meanwhile.
  void LoadAndWait(ContentsObjectImpl* object, const std::string& name) {
    ASSERT_TRUE(object->page()->GetController().LoadURL(url::Url(FileUrl(name))));
    RunTasks();
  }

 protected:
  // The events logged since the last call.
  std::vector<std::string> TakeLog() {
    // splice(0) hands over the entries and empties the same array in place, so the emitter keeps
    // writing to it. Tests also call this just before an act, to throw away what the setup logged.
    std::vector<std::string> entries;
    v8::Local<v8::Array> log = RunScript("log.splice(0)").As<v8::Array>();
    for (uint32_t i = 0; i < log->Length(); ++i) {
      v8::String::Utf8Value text(isolate(), log->Get(context(), i).ToLocalChecked());
      entries.emplace_back(*text);
    }
    return entries;
  }

  // Only the entries whose event is one of `names`.
  std::vector<std::string> TakeLogOf(const std::vector<std::string>& names) {
    // The whole log is taken, so entries with other names are dropped and not kept for a later
    // call. To check two events in one step, ask for both names at once; a second call would find
    // nothing.
    std::vector<std::string> kept;
    for (const std::string& entry : TakeLog()) {
      // An entry without arguments has no space; find then gives npos and substr takes all of it.
      // Names are compared whole, so asking for did-navigate does not bring in
      // did-navigate-in-page.
      const std::string name = entry.substr(0, entry.find(' '));
      if (std::find(names.begin(), names.end(), name) != names.end())
        kept.push_back(entry);
    }
    return kept;
  }

  // Both members outlive TearDown, because gtest destroys the fixture after it. The files and the
  // renderers are therefore still there while the remaining pages are deleted.
  base::ScopedTempDir temp_dir_;
  content::TestRendererFactory renderers_;
};

// A window of the test's own, hidden.
std::unique_ptr<HostWindow> MakeWindow(bool frame = true) {
  // The caller owns the window, and a local one dies with the test body, before TearDown deletes
  // the contents objects. Tests therefore call SetOwnerWindow(nullptr) before they return, so that
  // no object goes into teardown with a window that is gone. Passing false for the frame gives the
  // frameless window that draggable regions need.
  base::Value::Dict dict;
  dict.Set(kOptionShow, false);
  dict.Set(kOptionFrame, frame);
  WindowOptions options(std::move(dict));
  std::unique_ptr<HostWindow> window = CreateHostWindow(options, nullptr);
  HostWindowInitFromOptions(window.get(), options);
  return window;
}

// A sub-frame of `object`'s main frame, made by its renderer.
content::FrameHost* MakeChildFrame(ContentsObjectImpl* object, const std::string& name) {
  // The callback writes the new routing id through a pointer to a local, so it has to run before
  // CreateChildFrame returns. If no answer comes, the id stays at -1 and the result is null, which
  // callers check. The object should have loaded a document first, since a later load removes the
  // sub-frame again.
  content::FrameHost* main = object->page()->GetPrimaryMainFrame();
  content::RenderProcessHost* process = main->GetProcess();
  int child_routing_id = -1;
  process->CreateChildFrame(
      main->GetRoutingID(), name, /*fenced=*/false,
      base::BindOnce(
          [](int* out, const content::mojom::ChildFrame& child) { *out = child.routing_id; },
          &child_routing_id));
  return child_routing_id > 0 ? process->FindFrame(child_routing_id) : nullptr;
}

TEST_F(ContentsObjectTest, OptionsChooseTheKind) {
  // The offscreen option wins over the type: a browserView with offscreen set is kOffscreen. An
  // unknown or non-string type falls back to a window, so script cannot ask for a remote object by
  // name. A browser view starts hidden unless show is true, a window starts shown unless show is
  // false.
  struct Case {
    const char* options;
    ContentsKind kind;
    bool hidden;
  } cases[] = {
      {"{}", ContentsKind::kWindow, false},
      {"{type: 'browserView'}", ContentsKind::kBrowserView, true},
      {"{type: 'browserView', show: true}", ContentsKind::kBrowserView, false},
      {"{show: false}", ContentsKind::kWindow, true},
      {"{type: 'browserView', offscreen: true}", ContentsKind::kOffscreen, false},
      {"{type: 'remote'}", ContentsKind::kWindow, false},
      {"{type: 7}", ContentsKind::kWindow, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    ContentsObjectImpl* object = Make(c.options);
    ASSERT_TRUE(object);
    EXPECT_EQ(object->kind(), c.kind);
    // Hiding is not compared for the offscreen kind, so the value in that row has no effect.
    if (c.kind != ContentsKind::kOffscreen) {
      EXPECT_EQ(object->page()->IsHidden(), c.hidden);
    }
    // The same object must be found by its id, by its page through the class, by its page through
    // the free function, and as the page's delegate. If one of these routes disagreed, events and
    // script calls would reach different objects.
    EXPECT_EQ(ContentsObjectImpl::Lookup(object->id()), object);
    EXPECT_EQ(ContentsObjectImpl::FromPage(object->page()), object);
    EXPECT_EQ(ContentsObjectFromPage(object->page()), object);
    EXPECT_EQ(object->page()->GetDelegate(), object);
    EXPECT_TRUE(ContentsPermissionHelper::FromContents(object->page()));
    EXPECT_TRUE(GetPageWebSettings(object->page()));
  }
  Make("{offscreen: true}");
  EXPECT_EQ(RunScriptToString("contents.getType()"), "offscreen");
}

TEST_F(ContentsObjectTest, IdsGrowByOneAndAreNeverReused) {
  ContentsObjectImpl* first = Make();
  const int32_t first_id = first->id();
  delete first;
  ContentsObjectImpl* second = Make();
  EXPECT_EQ(second->id(), first_id + 1);
  // The old id must lead nowhere rather than to the newer object, because script or a stored
  // message may still carry it. The first object was deleted before the second was made, and the
  // number still moved on by one.
  EXPECT_EQ(ContentsObjectImpl::Lookup(first_id), nullptr);
  EXPECT_EQ(RunScriptToString("contents.id"), std::to_string(first_id + 1));
}

TEST_F(ContentsObjectTest, AWebviewWithoutALiveEmbedderIsRefused) {
  EXPECT_EQ(RunScriptExpectingException("new WebContents({type: 'webview'})"),
            "Error: " + std::string(kWebViewWithoutEmbedderError));
  // An embedder that is an object but wraps no contents object is refused with the same error as a
  // missing one. The working case below differs just in passing a real wrapper.
  EXPECT_EQ(RunScriptExpectingException("new WebContents({type: 'webview', embedder: {}})"),
            "Error: " + std::string(kWebViewWithoutEmbedderError));
  RunScript("globalThis.other = new WebContents()");
  ContentsObjectImpl* guest = Make("{type: 'webview', embedder: other}");
  ASSERT_TRUE(guest);
  EXPECT_EQ(guest->kind(), ContentsKind::kWebView);
  EXPECT_TRUE(guest->embedder());
}

TEST_F(ContentsObjectTest, AWebviewRunsInAProcessOfItsOwnAndTakesItsEmbeddersWindow) {
  std::unique_ptr<HostWindow> window = MakeWindow();
  ContentsObjectImpl* embedder = Make();
  RunScript("globalThis.other = contents");
  embedder->SetOwnerWindow(window.get());
  LoadAndWait(embedder, "a.html");
  // The embedder has its window by now, and nobody calls SetOwnerWindow on the guest: it must have
  // taken the embedder's window while it was being constructed.
  ContentsObjectImpl* guest = Make("{type: 'webview', embedder: other}");
  EXPECT_EQ(guest->kind(), ContentsKind::kWebView);
  EXPECT_EQ(guest->embedder(), embedder);
  EXPECT_EQ(guest->owner_window(), window.get());
  // The same file in the guest is not the embedder's site: its renderer is another.
  LoadAndWait(guest, "a.html");
  EXPECT_NE(guest->MainFrameProcessId(), embedder->MainFrameProcessId());
  // The window is held by both objects and is a local of this test, so both let go of it before it
  // is destroyed.
  embedder->SetOwnerWindow(nullptr);
  guest->SetOwnerWindow(nullptr);
}

// What each kind is, as its construction left it, and how it answers a close request and the
// page's wish to stay.
TEST_F(ContentsObjectTest, EachKindsDelegateHostCloseAndUnload) {
  // This embedder serves the webview row. It is kept under other because Make overwrites contents
  // in each round.
  RunScript("globalThis.other = new WebContents()");
  auto session_page = [] {
    return content::PageContents::Create(
        content::PageContents::CreateParams(SessionContext::ForPartition("", false, {})));
  };
  struct Case {
    const char* name;
    // Options for `new WebContents()`; null: adopt a page of that view type instead.
    const char* options;
    extensions::ViewType view_type;
    std::string kind_name;
    // From here the fields are expectations: whether the object is its page's delegate, has a
    // DevTools host, has a guest delegate, goes after a close request, and lets an unload go on
    // although the page asked to stay.
    bool page_delegate;
    bool devtools_host;
    bool guest_delegate;
    bool destroyed_by_close;
    bool always_unloads;
  } cases[] = {
      {"window", "{}", {}, "window", true, true, false, true, false},
      {"browser view", "{type: 'browserView'}", {}, "browserView", true, true, false, true, false},
      {"webview",
       "{type: 'webview', embedder: other}",
       {},
       "webview",
       true,
       true,
       true,
       false,
       true},
      {"background page", nullptr, extensions::ViewType::kBackgroundPage, "backgroundPage", true,
       true, false, true, true},
      {"unmarked page", nullptr, extensions::ViewType::kNone, "remote", false, false, false, false,
       true},
      {"other extension view", nullptr, static_cast<extensions::ViewType>(2), "remote", false,
       false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<content::PageContents> adopted;
    ContentsObjectImpl* object = nullptr;
    if (c.options) {
      object = Make(c.options);
    } else {
      // The page belongs to this test and gets its view type before FromOrCreate, because the kind
      // is chosen from that type at adoption. A background page becomes backgroundPage; the type
      // kNone and the value 2 both end as remote.
      adopted = session_page();
      extensions::SetViewType(adopted.get(), c.view_type);
      ContentsObjectImpl::Created created =
          ContentsObjectImpl::FromOrCreate(isolate(), adopted.get());
      object = created.object;
      // Make sets the global contents for the other rows; an adopted object has to be put there by
      // hand so that the script check below reads this row's object.
      SetGlobal("contents", created.wrapper);
    }
    ASSERT_TRUE(object);
    content::PageContents* page = object->page();
    EXPECT_EQ(RunScriptToString("contents.getType()"), c.kind_name);
    EXPECT_EQ(page->GetDelegate() == object, c.page_delegate);
    EXPECT_EQ(object->devtools() != nullptr, c.devtools_host);
    // A live page keeps its object, whatever its kind.
    EXPECT_TRUE(object->pinned());
    // A guest delegate exists for the webview row alone. There it must be the one the page itself
    // knows, and it has to name the embedder's page as the owner, since the engine reaches the
    // embedder through the page and not through the object.
    EXPECT_EQ(object->guest_delegate() != nullptr, c.guest_delegate);
    EXPECT_TRUE(extensions::ExtensionPageObserver::FromPage(page)->initialized());
    if (c.guest_delegate) {
      EXPECT_EQ(page->GetGuestDelegate(), object->guest_delegate());
      EXPECT_EQ(page->GetGuestDelegate()->GetOwnerPageContents(), object->embedder()->page());
    }

    // Both the page's answer and the start value are false, so a true at the end can come from the
    // object alone. The call goes to the object directly because a remote object is not its page's
    // delegate.
    bool proceed = false;
    static_cast<content::PageContentsDelegate*>(object)->BeforeUnloadFired(page, /*proceed=*/false,
                                                                           &proceed);
    EXPECT_EQ(proceed, c.always_unloads);

    // The id is taken now because the close may free the object; after RunTasks the old pointer
    // must not be used until Lookup has confirmed it. The log is cleared so that the count of
    // close events below belongs to this request.
    const int32_t id = object->id();
    TakeLog();
    if (c.page_delegate)
      page->GetDelegate()->CloseContents(page);
    else
      page->ClosePage();
    RunTasks();
    EXPECT_EQ(ContentsObjectImpl::Lookup(id) == nullptr, c.destroyed_by_close);
    EXPECT_EQ(TakeLogOf({"close"}).size(), c.page_delegate ? 1u : 0u);
    // Webviews and remote objects survive the request and are deleted here. For an adopted row
    // this has to come before the test's own page pointer goes out of scope, and the page's
    // delegate must be null afterwards.
    if (ContentsObjectImpl* left = ContentsObjectImpl::Lookup(id))
      delete left;
    // Adopted pages are the engine's: no teardown takes them.
    if (adopted) {
      EXPECT_EQ(adopted->GetDelegate(), nullptr);
    }
  }
}

TEST_F(ContentsObjectTest, ABackgroundPagesWrapperOutlivesScriptAndItsTeardownSparesThePage) {
  auto page = content::PageContents::Create(
      content::PageContents::CreateParams(SessionContext::ForPartition("", false, {})));
  extensions::SetViewType(page.get(), extensions::ViewType::kBackgroundPage);
  // FromOrCreate returns both the object and its wrapper; here the wrapper is not stored in a
  // global. A second call with the same page must bring back this object and not make another one
  // for it.
  ContentsObjectImpl* object = ContentsObjectImpl::FromOrCreate(isolate(), page.get()).object;
  ASSERT_TRUE(object);
  const int32_t id = object->id();
  // Nothing in script holds it.
  isolate()->LowMemoryNotification();
  EXPECT_EQ(ContentsObjectImpl::Lookup(id), object);
  EXPECT_EQ(ContentsObjectImpl::FromOrCreate(isolate(), page.get()).object, object);
  TakeLog();
  // Deleting the object emits will-destroy and then destroyed, and it has to clear the page's
  // delegate: the page lives on under this test's pointer and would otherwise hold the address of
  // a freed object.
  delete object;
  EXPECT_TRUE(page);
  EXPECT_EQ(page->GetDelegate(), nullptr);
  EXPECT_EQ(TakeLogOf({"will-destroy", "destroyed"}),
            (std::vector<std::string>{"will-destroy", "destroyed"}));
}

TEST_F(ContentsObjectTest, ABackgroundPageThatItsOwnerDeletesFirst) {
  auto page = content::PageContents::Create(
      content::PageContents::CreateParams(SessionContext::ForPartition("", false, {})));
  extensions::SetViewType(page.get(), extensions::ViewType::kBackgroundPage);
  ContentsObjectImpl* object = ContentsObjectImpl::FromOrCreate(isolate(), page.get()).object;
  ASSERT_TRUE(object);
  // DevTools are opened first so that the page's end has to cut that link too. Afterwards neither
  // the object nor its DevTools host may still point at the inspected page.
  object->devtools()->ShowDevTools(/*activate=*/false);
  TakeLog();
  // The owner deletes the page while the object still exists. The object hears of it, emits
  // destroyed and answers null from page(), so code that holds such an object must check page()
  // before using it.
  page.reset();
  EXPECT_EQ(object->page(), nullptr);
  EXPECT_EQ(object->devtools()->GetInspectedContents(), nullptr);
  EXPECT_EQ(TakeLogOf({"destroyed"}), std::vector<std::string>{"destroyed"});
  // The teardown finds nothing of the page to release or delete.
  delete object;
}

// Ownership of the guest's page moves at the attachment. Before it, the page goes with the guest's
// object; after it, the page stays in the embedder's frame and goes with the embedder.
TEST_F(ContentsObjectTest, AttachingAGuestHandsItsPageToTheEmbedder) {
  ContentsObjectImpl* embedder = Make();
  RunScript("globalThis.other = contents");
  LoadAndWait(embedder, "a.html");
  content::FrameHost* frame = MakeChildFrame(embedder, "guest");
  ASSERT_TRUE(frame);
  ContentsObjectImpl* guest = Make("{type: 'webview', embedder: other}");
  content::PageContents* guest_page = guest->page();
  TakeLog();

  // A routing id that no live frame of the embedder has attaches nothing.
  guest->AttachToFrame(embedder->page(), frame->GetRoutingID() + 1000);
  // The offset of 1000 gives a routing id that no frame of this page has. The failed attempt must
  // leave the guest free and unannounced, so that the real attachment below can still happen.
  EXPECT_FALSE(guest->attached());
  EXPECT_EQ(guest_page->GetOuterPageContents(), nullptr);
  EXPECT_TRUE(TakeLogOf({"did-attach"}).empty());

  // One call has to change the guest's own flag, the outer page and the outer frame's node id, and
  // emit did-attach a single time. The node id is what ties the guest to this frame and not just
  // to the page.
  guest->AttachToFrame(embedder->page(), frame->GetRoutingID());
  EXPECT_TRUE(guest->attached());
  EXPECT_EQ(guest_page->GetOuterPageContents(), embedder->page());
  EXPECT_EQ(guest_page->GetOuterFrameTreeNodeId(), frame->GetFrameTreeNodeId());
  EXPECT_EQ(TakeLogOf({"did-attach"}), std::vector<std::string>{"did-attach"});

  // The guest goes first: its page stays in the embedder's frame, which deletes it later.
  base::WeakPtr<content::PageContents> weak_guest_page = guest_page->GetWeakPtr();
  ContentsObjectImpl::Destroy(guest);
  EXPECT_TRUE(weak_guest_page);
  // The page survives its object here, so its delegate must be cleared. The weak pointer then
  // shows the rest of the life: still set after the guest's object is gone, null once the embedder
  // is deleted.
  EXPECT_EQ(weak_guest_page->GetDelegate(), nullptr);
  EXPECT_EQ(TakeLogOf({"will-destroy", "destroyed"}),
            (std::vector<std::string>{"will-destroy", "destroyed"}));
  delete embedder;
  EXPECT_FALSE(weak_guest_page);
}

TEST_F(ContentsObjectTest, AnEmbedderThatGoesFirstTakesItsAttachedGuestsPage) {
  ContentsObjectImpl* embedder = Make();
  RunScript("globalThis.other = contents");
  LoadAndWait(embedder, "a.html");
  content::FrameHost* frame = MakeChildFrame(embedder, "guest");
  ASSERT_TRUE(frame);
  ContentsObjectImpl* guest = Make("{type: 'webview', embedder: other}");
  LoadAndWait(guest, "b.html");
  guest->AttachToFrame(embedder->page(), frame->GetRoutingID());
  ASSERT_TRUE(guest->attached());
  const int32_t guest_id = guest->id();
  TakeLog();
  // Deleting the embedder deletes the attached guest's page as well. The guest leaves the id map
  // at once, but its C++ object still exists, so the reads through guest below are valid until the
  // explicit delete at the end.
  delete embedder;
  EXPECT_EQ(ContentsObjectImpl::Lookup(guest_id), nullptr);
  EXPECT_EQ(guest->page(), nullptr);
  EXPECT_EQ(guest->devtools()->GetInspectedContents(), nullptr);
  // The guest's page went before the embedder's own.
  EXPECT_EQ(TakeLogOf({"destroyed"}), (std::vector<std::string>{"destroyed", "destroyed"}));
  delete guest;
}

// An outer frame can go in two ways: its renderer reports it detached, or it navigates to a
// document of its own. Both must end the guest's page and leave the embedder running.
TEST_F(ContentsObjectTest, AnAttachedGuestGoesWithItsOuterFrame) {
  struct Case {
    const char* what;
    std::function<void(content::FrameHost* outer_frame)> act;
  };
  const Case cases[] = {
      {"the frame removed",
       [](content::FrameHost* frame) {
         frame->GetProcess()->FrameDetached(frame->GetRoutingID());
       }},
      {"the frame navigated away",
       [this](content::FrameHost* frame) {
         // The frame asks for its navigation from the renderer's side, and the load finishes in
         // posted tasks. Without RunTasks the checks would look at the frame before the new
         // document had replaced the guest.
         frame->GetProcess()->BeginNavigation(frame->GetRoutingID(), FileUrl("b.html"), false,
                                              false);
         RunTasks();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ContentsObjectImpl* embedder = Make();
    RunScript("globalThis.other = contents");
    LoadAndWait(embedder, "a.html");
    content::FrameHost* frame = MakeChildFrame(embedder, "guest");
    ASSERT_TRUE(frame);
    ContentsObjectImpl* guest = Make("{type: 'webview', embedder: other}");
    LoadAndWait(guest, "b.html");
    guest->AttachToFrame(embedder->page(), frame->GetRoutingID());
    ASSERT_TRUE(guest->attached());
    const int32_t guest_id = guest->id();
    TakeLog();

    c.act(frame);
    EXPECT_EQ(ContentsObjectImpl::Lookup(guest_id), nullptr);
    EXPECT_EQ(guest->page(), nullptr);
    EXPECT_EQ(TakeLogOf({"destroyed"}), std::vector<std::string>{"destroyed"});
    // The embedder goes on, without the guest.
    ASSERT_TRUE(embedder->page());
    EXPECT_TRUE(embedder->page()->GetInnerPageContents().empty());
    // The guest delegate has to forget the embedder's zoom controller now. The embedder lives on
    // and its zoom can still change, and the guest has no page left to apply such a change to.
    EXPECT_EQ(guest->guest_delegate()->embedder_zoom_controller(), nullptr);
    // A script call on the guest now meets a destroyed object.
    EXPECT_EQ(RunScriptExpectingException("contents.getURL()").find("TypeError"), 0u);
    delete guest;
    delete embedder;
    // The two deletions above emit events of their own; they are thrown away here so that the next
    // round starts with an empty log.
    TakeLog();
  }
}

TEST_F(ContentsObjectTest, AnAttachedGuestFollowsItsEmbeddersZoomUntilItsPageGoes) {
  ContentsObjectImpl* embedder = Make();
  RunScript("globalThis.other = contents");
  LoadAndWait(embedder, "a.html");
  content::FrameHost* frame = MakeChildFrame(embedder, "guest");
  ContentsObjectImpl* guest = Make("{type: 'webview', embedder: other}");
  // The bystander has nothing to do with the attachment. It is there to show, further down, that
  // the guest follows one particular controller and not zoom changes in general.
  ContentsObjectImpl* bystander = Make();
  guest->AttachToFrame(embedder->page(), frame->GetRoutingID());
  PageZoomController* embedder_zoom = PageZoomController::FromPage(embedder->page());
  PageZoomController* guest_zoom = PageZoomController::FromPage(guest->page());
  // The link is made by the attachment itself, before a document is loaded in the guest. The order
  // of these steps matters: without AttachToFrame the guest would have no embedder controller to
  // follow.
  EXPECT_EQ(guest_zoom->embedder_controller(), embedder_zoom);

  LoadAndWait(guest, "b.html");

  // A level kept for the embedder's host becomes the guest's own.
  embedder_zoom->SetPageZoomLevel(-1.0);
  EXPECT_DOUBLE_EQ(guest_zoom->GetPageZoomLevel(), -1.0);
  EXPECT_DOUBLE_EQ(guest_zoom->default_zoom_factor(), content::ZoomLevelToZoomFactor(-1.0));
  // A level the guest already has changes nothing, not even the default factor.
  guest_zoom->SetDefaultZoomFactor(3.0);
  // The new level -0.9995 differs from the guest's -1.0 by 0.0005, which counts as the same level.
  // The factor 3.0 is a marker: had the level been applied, the default factor would have been
  // overwritten along with it, as the earlier change to -1.0 showed.
  embedder_zoom->SetPageZoomLevel(-0.9995);
  EXPECT_DOUBLE_EQ(guest_zoom->GetPageZoomLevel(), -1.0);
  EXPECT_DOUBLE_EQ(guest_zoom->default_zoom_factor(), 3.0);
  // The embedder's temporary level is a temporary level of the guest's.
  embedder_zoom->SetTemporaryZoomLevel(1.0);
  // The temporary level 1.0 arrives as level 1.0 in the guest, and the marker factor 3.0 gives way
  // to 1.2, the factor that belongs to that level.
  EXPECT_DOUBLE_EQ(guest_zoom->GetPageZoomLevel(), 1.0);
  EXPECT_DOUBLE_EQ(guest_zoom->default_zoom_factor(), 1.2);
  // Another page's zoom is not the embedder's.
  PageZoomController::FromPage(bystander->page())->SetTemporaryZoomLevel(2.0);
  EXPECT_DOUBLE_EQ(guest_zoom->GetPageZoomLevel(), 1.0);

  // The guest's page goes (with its embedder): its delegate no longer follows anything.
  delete embedder;
  // Deleting the embedder takes the attached guest's page too. The guest's delegate is still there
  // and is asked directly, since the guest's own zoom controller went with the page.
  EXPECT_EQ(guest->guest_delegate()->embedder_zoom_controller(), nullptr);
  delete guest;
}

TEST_F(ContentsObjectTest, ANewFramesBackgroundComesFromTheSettingsElseFromTheKind) {
  RunScript("globalThis.other = new WebContents()");
  struct Case {
    // A colour of eight digits has its alpha first, so #80FF0000 becomes 0x80FF0000. Six digits
    // get full alpha: #00FF00 becomes 0xFF00FF00. Without a setting a window is opaque white,
    // while browser views and webviews are fully transparent so that what lies below shows
    // through.
    const char* options;
    uint32_t color;
  } cases[] = {
      {"{}", 0xFFFFFFFF},
      {"{type: 'browserView'}", 0},
      {"{type: 'webview', embedder: other}", 0},
      {"{type: 'browserView', backgroundColor: '#80FF0000'}", 0x80FF0000},
      {"{backgroundColor: '#00FF00'}", 0xFF00FF00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    ContentsObjectImpl* object = Make(c.options);
    LoadAndWait(object, "a.html");
    // The colour has to reach both the page, which keeps it as the base for new frames, and the
    // view of the widget that the load has just put in place. Checking one would miss a colour
    // that stops halfway.
    EXPECT_EQ(object->page()->GetPageBaseBackgroundColor(), std::optional<uint32_t>(c.color));
    EXPECT_EQ(object->page()->GetMainWidgetHostView()->GetBackgroundColor(),
              std::optional<uint32_t>(c.color));
  }
}

TEST_F(ContentsObjectTest, AUserAgentOfThePageCarriesTheEnginesClientHints) {
  ContentsObjectImpl* object = Make();
  object->SetUserAgent("Agent/1.0");
  const content::UserAgentOverride& override = object->page()->GetUserAgentOverride();
  EXPECT_EQ(override.ua_string_override, "Agent/1.0");
  // The agent string and the client-hint metadata are set together: the string is the caller's,
  // the metadata the engine's. The page then answers with both, and tabs it opens do not take over
  // the override.
  EXPECT_EQ(override.ua_metadata_override, UserAgentMetadataGet());
  EXPECT_EQ(object->page()->GetUserAgentMetadata(), UserAgentMetadataGet());
  EXPECT_EQ(object->page()->GetUserAgent(), "Agent/1.0");
  EXPECT_FALSE(object->page()->ShouldOverrideUserAgentInNewTabs());

  // No agent of its own: no hints of its own either.
  object->SetUserAgent("");
  // The comparison is with a default-constructed override, so the metadata has to be cleared along
  // with the string. Clearing the string alone would leave hints behind that no longer match an
  // agent of the page's own.
  EXPECT_EQ(object->page()->GetUserAgentOverride(), content::UserAgentOverride());

  // An agent that would end its header line early changes nothing.
  ASSERT_TRUE(object->SetUserAgent("Agent/2.0"));
  // The second string gets its length of 3 explicitly; built from the literal alone it would stop
  // at the zero byte and be just the letter A. PrintToString shows such characters in escaped form
  // in a failure message.
  for (const std::string& bad : {std::string("A\r\nX-Injected: 1"), std::string("A\0B", 3)}) {
    SCOPED_TRACE(::testing::PrintToString(bad));
    EXPECT_FALSE(object->SetUserAgent(bad));
    EXPECT_EQ(object->page()->GetUserAgent(), "Agent/2.0");
  }
}

TEST_F(ContentsObjectTest, ThrottlingReachesThePagesWidget) {
  struct Case {
    const char* options;
    bool throttled;
  } cases[] = {{"{}", true}, {"{backgroundThrottling: false}", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    ContentsObjectImpl* object = Make(c.options);
    LoadAndWait(object, "a.html");
    content::WidgetHost* widget = object->page()->GetMainWidgetHost();
    // The two widget flags are opposites: a page that may be throttled does not keep rendering
    // while hidden, and one that may not be throttled does. Both follow from the single
    // backgroundThrottling option.
    EXPECT_EQ(widget->scheduler_throttling(), c.throttled);
    EXPECT_EQ(widget->keep_rendering_while_hidden(), !c.throttled);
  }

  ContentsObjectImpl* hidden = Make("{show: false}");
  LoadAndWait(hidden, "a.html");
  content::WidgetHost* widget = hidden->page()->GetMainWidgetHost();
  ASSERT_TRUE(widget->is_hidden());
  // The setting has to reach a widget that already exists and is hidden, not just the next one to
  // be made. Turning throttling off here wakes the widget; turning it on again restores the two
  // flags.
  hidden->SetThrottling(false);
  EXPECT_FALSE(hidden->ContentsFlagGet());
  EXPECT_FALSE(widget->scheduler_throttling());
  EXPECT_TRUE(widget->keep_rendering_while_hidden());
  EXPECT_FALSE(widget->is_hidden()) << "a hidden widget that may not be throttled renders again";
  hidden->SetThrottling(true);
  EXPECT_TRUE(widget->scheduler_throttling());
  EXPECT_FALSE(widget->keep_rendering_while_hidden());
}

TEST_F(ContentsObjectTest, TheWidgetsInputIsReportedUntilTheObjectGoes) {
  ContentsObjectImpl* object = Make();
  LoadAndWait(object, "a.html");
  TakeLog();
  content::WebMouseEvent press;
  press.type = content::WebInputEvent::Type::kMouseDown;
  object->page()->GetMainWidgetHost()->ForwardMouseEvent(press);
  RunTasks();
  const std::vector<std::string> seen = TakeLogOf({"input-event"});
  // One press must give exactly one input-event. A second entry would mean that the object had
  // registered with the same widget twice, for example once at construction and again at the load.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NE(seen[0].find("\"type\":\"mouseDown\""), std::string::npos) << seen[0];

  // An adopted page outlives its object: its widget must not reach the object afterwards.
  auto page = content::PageContents::Create(
      content::PageContents::CreateParams(SessionContext::ForPartition("", false, {})));
  ContentsObjectImpl* adopted = ContentsObjectImpl::FromOrCreate(isolate(), page.get()).object;
  ASSERT_TRUE(adopted);
  delete adopted;
  // The page is still owned by the test, and so is its widget. If the object had left itself
  // registered there when it was deleted, this event would call into freed memory; the empty log
  // shows that nothing was reported.
  page->GetMainWidgetHost()->ForwardMouseEvent(press);
  RunTasks();
  EXPECT_TRUE(TakeLogOf({"input-event"}).empty());
}

// Two conditions have to meet for a load to give the page the focus: the object is of the window
// kind, and its window is active. Each of the other two rows breaks one of them.
TEST_F(ContentsObjectTest, OnlyAWindowsPageTakesTheFocusFromAnActiveWindow) {
  struct Case {
    const char* options;
    bool active;
    bool focused;
  } cases[] = {
      {"{}", true, true},
      {"{}", false, false},
      {"{type: 'browserView'}", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.options) + (c.active ? " active" : " inactive"));
    std::unique_ptr<HostWindow> window = MakeWindow();
    ContentsObjectImpl* object = Make(c.options);
    // The window is attached and made active before the load, because the focus is decided as the
    // new document's widget comes in. The ASSERT makes sure the row really starts from the state
    // it names.
    object->SetOwnerWindow(window.get());
    if (c.active)
      window->widget()->Activate();
    ASSERT_EQ(window->widget()->IsActive(), c.active);
    LoadAndWait(object, "a.html");
    EXPECT_EQ(object->page()->GetMainWidgetHost()->is_focused(), c.focused);
    object->SetOwnerWindow(nullptr);
  }
}

TEST_F(ContentsObjectTest, AbortedLoadsOfMediaDocumentsAreNotFailures) {
  // Both the code and the type count. The type is compared without regard to case and without its
  // parameters, so Audio/MPEG; codecs=mp3 is recognised. A video/ prefix is not enough, as
  // video/x-unknown shows, and for video/mp4 the code -2 is still reported.
  struct Case {
    int error_code;
    const char* mime_type;
    bool emitted;
  } cases[] = {
      {-3, "video/mp4", false}, {-3, "Audio/MPEG; codecs=mp3", false},
      {-3, "text/html", true},  {-3, "video/x-unknown", true},
      {-2, "video/mp4", true},
  };
  ContentsObjectImpl* object = Make();
  LoadAndWait(object, "a.html");
  content::FrameHost* frame = object->MainFrame();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mime_type) + " " + std::to_string(c.error_code));
    // The decision reads the type of the page's current document, not the extension in the failing
    // URL, which is a.mp4 in all the rows. So the type must be set before the failure is reported.
    object->page()->SetContentsMimeType(c.mime_type);
    TakeLog();
    static_cast<content::PageContentsObserver*>(object)->DidFailLoad(
        frame, url::Url(FileUrl("a.mp4")), c.error_code);
    EXPECT_EQ(TakeLogOf({"did-fail-load"}).size(), c.emitted ? 1u : 0u);
  }
}

TEST_F(ContentsObjectTest, PreferredSizeModeIsSwitchedOnWhenTheSettingsAskAndALoadStops) {
  ContentsObjectImpl* plain = Make();
  ContentsObjectImpl* reporting = Make("{reportPreferredSize: true}");
  // The setting alone does not switch the mode on: before a load it is still off. It changes when
  // the first load has stopped, and the plain object loading the same file shows that the load
  // alone does not do it either.
  EXPECT_FALSE(reporting->page()->IsPreferredSizeModeEnabled());
  LoadAndWait(plain, "a.html");
  LoadAndWait(reporting, "a.html");
  EXPECT_FALSE(plain->page()->IsPreferredSizeModeEnabled());
  EXPECT_TRUE(reporting->page()->IsPreferredSizeModeEnabled());
}

TEST_F(ContentsObjectTest, TheGuestManagerRecordsGuestsWithTheirEmbedder) {
  v8::Local<v8::Object> exports = v8::Object::New(isolate());
  // The module writes its functions into a plain object, which then becomes the script global
  // guests. The test calls them the way the script layer would.
  InitializeGuestManagerModule(exports, v8::Undefined(isolate()), context(), nullptr);
  SetGlobal("guests", exports);
  ContentsObjectImpl* embedder = Make();
  RunScript("globalThis.other = contents");
  ContentsObjectImpl* guest = Make("{type: 'webview', embedder: other}");
  // Make reuses the global contents, so the guest is saved under its own name before the next
  // object is made. The object gone is destroyed in a posted task; RunTasks completes that, and
  // the wrapper left behind is what the refusal rows pass in.
  RunScript("globalThis.guest = contents; globalThis.gone = new WebContents(); gone.destroy()");
  RunTasks();

  const std::string type_error = "TypeError: ";
  struct Case {
    const char* call;
    // This is a prefix of the expected exception text. The first row gives just the error class,
    // because its id fails to convert and the wording is not fixed here; the others also name the
    // module's own message.
    std::string error;
  } refused[] = {
      {"guests.addGuest('x', other, guest, {})", "TypeError"},
      {"guests.addGuest(1, {}, guest, {})", type_error + std::string(kGuestManagerEmbedderError)},
      {"guests.addGuest(1, other, gone, {})", type_error + std::string(kGuestManagerGuestError)},
      {"guests.addGuest(1, other, guest)", type_error + std::string(kGuestManagerOptionsError)},
      {"guests.removeGuest(gone, 1)", type_error + std::string(kGuestManagerEmbedderError)},
  };
  auto guests_of_embedder = [&] {
    std::vector<content::PageContents*> pages;
    GetGuestContentsRegistry(embedder->page())
        ->ForEachGuestOfEmbedder(embedder->page(), [&pages](content::PageContents* page) {
          pages.push_back(page);
          return false;
        });
    return pages;
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.call);
    EXPECT_EQ(RunScriptExpectingException(c.call).rfind(c.error, 0), 0u);
  }
  // None of the refused calls may have left a record, not even those whose embedder argument was
  // right and failed on the guest or on the options.
  EXPECT_TRUE(guests_of_embedder().empty());

  // The guest is recorded under 7, and removing 8, which was not added, must leave that record
  // alone. The zoomFactor option goes straight to the guest's zoom controller as its default
  // factor.
  RunScript("guests.addGuest(7, other, guest, {zoomFactor: 1.5}); guests.removeGuest(other, 8)");
  EXPECT_EQ(guests_of_embedder(), std::vector<content::PageContents*>{guest->page()});
  EXPECT_DOUBLE_EQ(PageZoomController::FromPage(guest->page())->default_zoom_factor(), 1.5);
  RunScript("guests.removeGuest(other, 7)");
  EXPECT_TRUE(guests_of_embedder().empty());
}

// An activation is sent when two things hold: the caller waits for the beforeunload answer, and
// the page has handlers to run. The page needs it because its question to the user depends on the
// user having interacted with it.
TEST_F(ContentsObjectTest, ClosingForTheUserActivatesThePageBeforeItsHandlersRun) {
  struct Case {
    const char* close;
    bool handlers;
    bool activated;
  } cases[] = {
      {"contents.close({waitForBeforeUnload: true})", true, true},
      {"contents.close({waitForBeforeUnload: true})", false, false},
      {"contents.close()", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.close) + (c.handlers ? " with handlers" : ""));
    ContentsObjectImpl* object = Make();
    LoadAndWait(object, "a.html");
    // The routing id is read before the close, since the frame goes with the object. The renderer
    // pointer is used once more after the script call and not after RunTasks, which may take the
    // renderer away.
    const int32_t routing_id = object->MainFrame()->GetRoutingID();
    object->page()->SetMainFrameUnloadHandlers(c.handlers, false);
    content::TestRenderer* renderer = renderers_.last();
    RunScript(c.close);
    // Read before the posted destroy takes the page and its renderer.
    EXPECT_EQ(renderer->received().user_activations,
              c.activated ? std::vector<int32_t>{routing_id} : std::vector<int32_t>{});
    RunTasks();
  }
}

TEST_F(ContentsObjectTest, TheWindowsActivationReachesTheMainFrameOnly) {
  ContentsObjectImpl* object = Make();
  object->PageViewUpdate();  // no document yet: nothing to tell
  LoadAndWait(object, "a.html");
  content::TestRenderer* renderer = renderers_.last();
  object->PageViewUpdate();
  // The vector holds one id, that of the main frame. The update made before the first load must
  // not have been stored up and sent to the new document later.
  EXPECT_EQ(renderer->received().user_activations,
            std::vector<int32_t>{object->MainFrame()->GetRoutingID()});
}

TEST_F(ContentsObjectTest, TheMainDocumentsReportedColourBecomesItsViewsBackground) {
  ContentsObjectImpl* object = Make();
  LoadAndWait(object, "a.html");
  content::WidgetHostView* view = object->page()->GetMainWidgetHostView();
  ASSERT_TRUE(view);
  EXPECT_EQ(view->GetBackgroundColor(), 0xFFFFFFFFu);
  content::FrameHost* main_frame = object->MainFrame();
  // The report comes in through the process host with a routing id, as a renderer would send it,
  // and must reach the view without a further task. The view starts out opaque white, so the new
  // value can come from this report alone.
  main_frame->GetProcess()->DidChangeBackgroundColor(main_frame->GetRoutingID(), 0xFF102030);
  EXPECT_EQ(view->GetBackgroundColor(), 0xFF102030u);
  // A frame the process does not know of reports nothing.
  main_frame->GetProcess()->DidChangeBackgroundColor(main_frame->GetRoutingID() + 100, 0xFFFFFFFF);
  EXPECT_EQ(object->page()->GetBackgroundColor(), 0xFF102030u);
  EXPECT_EQ(view->GetBackgroundColor(), 0xFF102030u);
}

TEST_F(ContentsObjectTest, TheScriptInitialiserRunsBeforeTheConstructorReturns) {
  // The planted initialiser records the id and then throws. The constructor has to swallow that
  // exception and still return the object. The joined list is exactly one id, so the function ran
  // once, and at a time when the id had already been given.
  RunScript(R"(
    globalThis.seen = [];
    WebContents.prototype._initContents = function () { seen.push(this.id); throw new Error('x'); };
  )");
  ContentsObjectImpl* object = Make();
  ASSERT_TRUE(object);
  EXPECT_EQ(RunScriptToString("seen.join()"), std::to_string(object->id()));
}

TEST_F(ContentsObjectTest, AFirstLoadEmitsThePageAndNavigationEventsInOrder) {
  ContentsObjectImpl* object = Make();
  TakeLog();
  LoadAndWait(object, "a.html");
  // The whole log is compared, so an extra, missing or reordered event fails the test. The
  // did-start-navigation entry ends in -1,-1 where the later entries carry the process and routing
  // ids, which is why the real ids are read after the load.
  const std::vector<std::string> log = TakeLog();
  const int process = object->MainFrameProcessId();
  const int routing = object->page()->GetPrimaryMainFrame()->GetRoutingID();
  const std::string ids = std::to_string(process) + "," + std::to_string(routing);
  const std::string url = "\"" + FileUrl("a.html") + "\"";
  EXPECT_EQ(log, (std::vector<std::string>{
                     "did-start-loading",
                     "did-start-navigation [" + url + ",false,true,-1,-1]",
                     "navigation-entry-committed [" + url + ",false,false]",
                     "did-frame-navigate [" + url + ",200,\"OK\",true," + ids + "]",
                     "did-navigate [" + url + ",200,\"OK\"]",
                     "page-title-updated [\"A\",true]",
                     "dom-ready",
                     "did-frame-finish-load [true," + ids + "]",
                     "did-finish-load",
                     "did-stop-loading",
                 }));
}

TEST_F(ContentsObjectTest, NavigationOutcomes) {
  struct Case {
    const char* name;
    // The lambdas capture nothing and get the fixture as an argument. They are written outside its
    // member functions, so the helpers they call, LoadAndWait, FileUrl and RunTasks, have to be
    // public.
    std::function<void(ContentsObjectTest*, ContentsObjectImpl*)> act;
    // The filter may name more events than the expected list holds, and those must then be absent.
    // The missing file, for example, lists did-navigate and did-frame-navigate to show that an
    // error page emits neither.
    std::vector<std::string> events;
    std::vector<std::string> expected;
  } cases[] = {
      {"a missing file ends in an error page and a warning",
       [](ContentsObjectTest* t, ContentsObjectImpl* o) { t->LoadAndWait(o, "missing.html"); },
       {"did-fail-provisional-load", "did-fail-load", "did-navigate", "did-frame-navigate"},
       {"did-fail-provisional-load [-6,\"ERR_FILE_NOT_FOUND\",\"$missing.html\",true,$ids]",
        "did-fail-load [-6,\"ERR_FILE_NOT_FOUND\",\"$missing.html\",true,$ids]"}},
      {"a same-document navigation",
       [](ContentsObjectTest* t, ContentsObjectImpl* o) {
         content::FrameHost* main = o->page()->GetPrimaryMainFrame();
         main->GetProcess()->DidNavigateSameDocument(main->GetRoutingID(),
                                                     t->FileUrl("a.html") + "#part", false);
       },
       {"did-navigate-in-page", "did-navigate", "did-frame-navigate", "load-commit"},
       {"did-navigate-in-page [\"$a.html#part\",true,$ids]"}},
      {"back to a file without a title reports its file name",
       [](ContentsObjectTest* t, ContentsObjectImpl* o) {
         // Loading b.html reports the title B with true, a title the document gave. Going back to
         // untitled.html reports the file name with false, because there the name stands in for a
         // missing title.
         t->LoadAndWait(o, "b.html");
         o->page()->GetController().GoBack();
         t->RunTasks();
       },
       {"page-title-updated"},
       {"page-title-updated [\"B\",true]", "page-title-updated [\"untitled.html\",false]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContentsObjectImpl* object = Make();
    // The starting document is chosen by the row's name: a name that begins with back starts from
    // untitled.html, so that GoBack has that file to return to. Renaming the row would change what
    // it tests.
    LoadAndWait(object, std::string(c.name).find("back") == 0 ? "untitled.html" : "a.html");
    TakeLog();
    c.act(this, object);
    content::FrameHost* main = object->page()->GetPrimaryMainFrame();
    const std::string ids =
        std::to_string(main->GetProcess()->GetID()) + "," + std::to_string(main->GetRoutingID());
    std::vector<std::string> expected;
    for (std::string line : c.expected) {
      // The ids and the directory are not known when the table is written, so they are filled in
      // after the act. With process 3 and routing id 5, $ids becomes 3,5, and a quote followed by
      // $a.html becomes a quoted file URL. Each loop ends because its replacement text does not
      // contain the mark it looks for.
      for (size_t at; (at = line.find("$ids")) != std::string::npos;)
        line.replace(at, 4, ids);
      for (size_t at; (at = line.find("\"$")) != std::string::npos;)
        line.replace(at, 2, "\"file://" + temp_dir_.GetPath().value() + "/");
      expected.push_back(line);
    }
    EXPECT_EQ(TakeLogOf(c.events), expected);
  }
}

TEST_F(ContentsObjectTest, NavigationEventsCarryTheirDetailsAndCanBePrevented) {
  ContentsObjectImpl* object = Make();
  RunScript(R"(contents.on('did-start-navigation', (event) => {
    globalThis.details = [event.url, event.isSameDocument, event.isMainFrame, event.initiator,
                          event.frame === null];
    event.preventDefault();
  });)");
  bool prevented = false;
  // EmitNavigationEvent needs a NavigationHandle, which exists while a navigation is running, so
  // an observer of the page calls it from inside DidStartNavigation. Its return value says whether
  // a listener prevented the event; it is written to a variable outside the observer.
  struct Recorder : content::PageContentsObserver {
    Recorder(content::PageContents* page, ContentsObjectImpl* object, bool* prevented)
        : PageContentsObserver(page), object(object), prevented(prevented) {}
    void DidStartNavigation(content::NavigationHandle* navigation) override {
      *prevented = object->EmitNavigationEvent("will-navigate", navigation);
    }
    ContentsObjectImpl* object;
    bool* prevented;
  } recorder(object->page(), object, &prevented);
  RunScript("contents.on('will-navigate', (event) => event.preventDefault())");
  LoadAndWait(object, "a.html");
  EXPECT_TRUE(prevented);
  // The event object carries its details as properties. For this first browser-started load the
  // initiator is null and so is the frame, and the final true is the result of comparing that
  // frame with null.
  EXPECT_EQ(RunScriptToString("JSON.stringify(details)"),
            "[\"" + FileUrl("a.html") + "\",false,true,null,true]");
}

// What the page's dialogs and form popups read of the contents object.
TEST_F(ContentsObjectTest, DialogSettingsComeFromTheWebSettings) {
  struct Case {
    const char* options;
    bool disable, safe;
    std::optional<std::string> message;
    bool detached;
  } cases[] = {
      {"{}", false, false, std::nullopt, false},
      {"{disableDialogs: true, offscreen: true}", true, false, std::nullopt, true},
      {"{safeDialogs: true, safeDialogsMessage: 'Stop'}", false, true, "Stop", false},
      {"{safeDialogsMessage: 3}", false, false, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    ContentsObjectImpl* object = Make(c.options);
    // The settings are read for each object anew. A message that is not a string, such as 3,
    // counts as no message and must not turn into text. Detached dialogs follow from the offscreen
    // option, not from an option of their own.
    const ScriptDialogWebSettings* settings = object->GetDialogWebSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->disable_dialogs, c.disable);
    EXPECT_EQ(settings->safe_dialogs, c.safe);
    EXPECT_EQ(settings->suppression_message, c.message);
    EXPECT_EQ(settings->detached_dialogs, c.detached);
    EXPECT_NE(AutofillDriverFactory::FromPage(object->page()), nullptr);
    // No window shows the page: no popup either.
    EXPECT_FALSE(object->PlaceSuggestionPopup(gfx::RectF(1, 2, 3, 4)));
  }
}

// A form popup goes where the element is in the window: moved by a guest's place in its
// embedder's view and by the window's view of the page.
TEST_F(ContentsObjectTest, AFormPopupIsPlacedThroughTheViewsThatHoldThePage) {
  std::unique_ptr<HostWindow> window = MakeWindow();
  ContentsObjectImpl* embedder = Make();
  RunScript("globalThis.other = contents");
  embedder->SetOwnerWindow(window.get());
  LoadAndWait(embedder, "a.html");
  content::FrameHost* frame = MakeChildFrame(embedder, "guest");
  ASSERT_TRUE(frame);
  ContentsObjectImpl* guest = Make("{type: 'webview', embedder: other}");
  LoadAndWait(guest, "b.html");
  content::WidgetHostView* embedder_view = embedder->page()->GetMainWidgetHostView();
  content::WidgetHostView* guest_view = guest->page()->GetMainWidgetHostView();
  // The embedder's view sits at (5, 7) and the frame at (20, 30) inside it, so after the
  // attachment the guest's view lies at (25, 37), with the frame's size of 100 by 50.
  embedder_view->SetBounds({5, 7, 400, 300});
  // A frame's place reported before the guest is attached is where the guest goes.
  embedder->page()->SetFrameRect(frame, {20, 30, 100, 50});
  guest->AttachToFrame(embedder->page(), frame->GetRoutingID());
  EXPECT_EQ(guest_view->GetViewBounds(), gfx::Rect(25, 37, 100, 50));

  const gfx::RectF element(1, 2, 10, 5);
  struct Case {
    const char* what;
    std::function<void()> act;
    // The popup's place is the element's plus the guest view's offset within the embedder's view.
    // In the first row that is 25 - 5 + 1 = 21 and 37 - 7 + 2 = 32; the embedder view's own offset
    // drops out. After the frame has moved, x is -40 + 1 = -39.
    gfx::RectF popup;
  } cases[] = {
      {"the frame's first place", [] {}, {21, 32, 10, 5}},
      {"the frame moved",
       [&] {
         embedder->page()->SetFrameRect(frame, {-40, 0, 100, 50});
       },
       {-39, 2, 10, 5}},
      {"views far apart",
       [&] {
         // The distance 2147483647 - (-10) does not fit into 32 bits. The expected x is the
         // element's 1 added to 2147483647, so the subtraction has to stop at the largest value
         // instead of wrapping round to a negative one.
         embedder_view->SetBounds({-10, 0, 400, 300});
         guest_view->SetBounds({std::numeric_limits<int32_t>::max(), 0, 0, 0});
       },
       {1 + static_cast<float>(std::numeric_limits<int32_t>::max()), 2, 10, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The acts build on each other: a row starts from the view positions that the row before it
    // left. The state after the last one is used again below, where the guest's popup is compared
    // with cases[2].
    c.act();
    std::optional<ContentsObject::SuggestionPopupPlacement> placement =
        guest->PlaceSuggestionPopup(element);
    ASSERT_TRUE(placement);
    EXPECT_EQ(placement->bounds, c.popup);
    EXPECT_EQ(placement->owner, window.get());
    EXPECT_FALSE(placement->offscreen);
  }

  // The window's view of a page moves that page's popups, not its guests'.
  views::View view;
  ToolkitPageView page_view(embedder->page(), &view);
  window->AddPageView(&page_view);
  // The window shows the embedder's page at (40, 30), so an element at (1, 2) has its popup at
  // (41, 32). The embedder's own view bounds, still at (-10, 0) from the last row, play no part in
  // this.
  page_view.SetPageViewBounds({40, 30, 200, 100});
  EXPECT_EQ(embedder->PlaceSuggestionPopup(element)->bounds, gfx::RectF(41, 32, 10, 5));
  EXPECT_EQ(guest->PlaceSuggestionPopup(element)->bounds, cases[2].popup);
  // page_view was declared after the window and is destroyed before it, so it has to be taken out
  // of the window first. Otherwise the window would briefly hold a pointer to a view that is gone.
  window->RemovePageView(&page_view);
  embedder->SetOwnerWindow(nullptr);
  guest->SetOwnerWindow(nullptr);
}

// A context menu's "frame" is the frame's object while the frame lives, and is not enumerated.
TEST_F(ContentsObjectTest, ContextMenuDetailsReadTheirFrame) {
  // The getter is process-wide state, installed here and set back to null at the end so that later
  // tests do not find it.
  InstallContextMenuFrameGetter();
  ContentsObjectImpl* object = Make();
  LoadAndWait(object, "a.html");
  content::ContextMenuParams params;
  params.frame = object->MainFrame();
  SetGlobal("details", ContextMenuParamsToScript(isolate(), params));
  EXPECT_TRUE(RunScript("details.frame === contents.mainFrame")->BooleanValue(isolate()));
  // The property is left out of the enumeration, so Object.keys, and JSON.stringify with it, pass
  // over it. Copying or logging the details therefore does not drag a frame object along.
  EXPECT_FALSE(RunScript("Object.keys(details).includes('frame')")->BooleanValue(isolate()));
  params.frame = nullptr;
  SetGlobal("details", ContextMenuParamsToScript(isolate(), params));
  EXPECT_TRUE(RunScript("details.frame === null")->BooleanValue(isolate()));
  SetContextMenuFrameGetter(nullptr);
}

TEST_F(ContentsObjectTest, PagesAndFramesConvertThroughTheirObjectsWhileTheyLive) {
  // A page the engine made has no contents object until a script is to see it.
  auto page = content::PageContents::Create(
      content::PageContents::CreateParams(SessionContext::ForPartition("", false, {})));
  ASSERT_EQ(ContentsObjectImpl::FromPage(page.get()), nullptr);
  v8::Local<v8::Value> adopted_script = PageContentsToScript(isolate(), page.get());
  ASSERT_TRUE(adopted_script->IsObject());
  ContentsObjectImpl* adopted = ContentsObjectImpl::FromPage(page.get());
  ASSERT_TRUE(adopted);
  // The first conversion adopted the page and made its object; this one must return the identical
  // wrapper. Script compares such values with ===, so two wrappers for one page would look like
  // two pages.
  EXPECT_TRUE(PageContentsToScript(isolate(), page.get())->StrictEquals(adopted_script));
  EXPECT_TRUE(PageContentsToScript(isolate(), nullptr)->IsNull());
  content::PageContents* found_page = nullptr;
  ASSERT_TRUE(ScriptToPageContents(isolate(), adopted_script, &found_page));
  EXPECT_EQ(found_page, page.get());

  ContentsObjectImpl* object = Make();
  LoadAndWait(object, "a.html");
  content::FrameHost* main_frame = object->MainFrame();
  // The frame converts to the same object that contents.mainFrame gives, whichever of the two is
  // asked first. The way back must end at the host it came from.
  SetGlobal("frame", FrameToScript(isolate(), main_frame));
  EXPECT_TRUE(RunScript("frame === contents.mainFrame")->BooleanValue(isolate()));
  EXPECT_TRUE(FrameToScript(isolate(), nullptr)->IsNull());
  content::FrameHost* found_frame = nullptr;
  ASSERT_TRUE(ScriptToFrame(isolate(), RunScript("frame"), &found_frame));
  EXPECT_EQ(found_frame, main_frame);

  // Neither takes the other's object, nor anything else.
  for (const char* other : {"frame", "({})", "null", "undefined", "'contents'"}) {
    SCOPED_TRACE(other);
    content::PageContents* no_page = nullptr;
    EXPECT_FALSE(ScriptToPageContents(isolate(), RunScript(other), &no_page));
    // A failed conversion returns false and leaves the out parameter as it was. Callers may
    // therefore set a default beforehand, but must look at the result before they trust the
    // pointer.
    EXPECT_EQ(no_page, nullptr);
  }
  for (const char* other : {"contents", "({})", "null", "undefined"}) {
    SCOPED_TRACE(other);
    content::FrameHost* no_frame = nullptr;
    EXPECT_FALSE(ScriptToFrame(isolate(), RunScript(other), &no_frame));
    EXPECT_EQ(no_frame, nullptr);
  }

  // Once its page is gone a contents object converts to nothing.
  page.reset();
  // The pointer is cleared first because it still holds the deleted page from the earlier
  // conversion. The wrapper itself is still valid; it is the missing page that makes the
  // conversion fail.
  found_page = nullptr;
  EXPECT_FALSE(ScriptToPageContents(isolate(), adopted_script, &found_page));
  EXPECT_EQ(found_page, nullptr);
  delete adopted;
}

TEST_F(ContentsObjectTest, StopFindActionsAreReadByTheirExactNames) {
  struct Case {
    const char* script;
    bool converts;
    content::StopFindAction action;
  } cases[] = {
      {"'clearSelection'", true, content::StopFindAction::kClearSelection},
      {"'keepSelection'", true, content::StopFindAction::kKeepSelection},
      {"'activateSelection'", true, content::StopFindAction::kActivateSelection},
      {"'KeepSelection'", false, content::StopFindAction::kClearSelection},
      {"'keep'", false, content::StopFindAction::kClearSelection},
      {"1", false, content::StopFindAction::kClearSelection},
      {"undefined", false, content::StopFindAction::kClearSelection},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.script);
    // The value starts as kClearSelection, and the rows that fail expect just that, so a failed
    // conversion must not write. For the row clearSelection the value alone would prove nothing;
    // there the returned flag tells success from failure.
    content::StopFindAction action = content::StopFindAction::kClearSelection;
    EXPECT_EQ(ScriptToContentsOption(isolate(), RunScript(test.script), &action), test.converts);
    EXPECT_EQ(action, test.action);
  }
}

// What the page reports of itself becomes plain events, each with its arguments.
TEST_F(ContentsObjectTest, PageReportsBecomeEventsWithTheirArguments) {
  ContentsObjectImpl* object = Make();
  LoadAndWait(object, "a.html");
  content::PageContents* page = object->page();
  content::PageContentsDelegate* delegate = page->GetDelegate();
  content::WidgetHost* widget = page->GetMainWidgetHost();
  // The widget is put into the unfocused state before the log is cleared, so that the first Focus
  // in the table is a real change and gives an event.
  widget->Blur();
  // The audible state is a property of the event object, which the log leaves out. This listener
  // writes it as an entry of its own, which explains why the sound rows expect two entries.
  RunScript("contents.on('audio-state-changed', (event) => log.push('audible ' + event.audible))");
  TakeLog();
  struct Case {
    const char* what;
    std::function<void()> act;
    // The rows share one page and run in order, so each depends on the state before it: the second
    // SetAudible(true) expects nothing because the sound is already on. The entire log is
    // compared, so an unexpected extra event fails too.
    std::vector<std::string> expected;
  } cases[] = {
      {"a link's target",
       [&] { delegate->UpdateTargetURL(page, url::Url("https://example.com/x")); },
       {"update-target-url [\"https://example.com/x\"]"}},
      {"no link's target",
       [&] { delegate->UpdateTargetURL(page, url::Url()); },
       {"update-target-url [\"\"]"}},
      {"sound starts", [&] { page->SetAudible(true); }, {"audio-state-changed", "audible true"}},
      {"the same sound again", [&] { page->SetAudible(true); }, {}},
      {"sound stops", [&] { page->SetAudible(false); }, {"audio-state-changed", "audible false"}},
      {"media plays, then pauses",
       [&] {
         page->NotifyMediaPlaying(true);
         page->NotifyMediaPlaying(false);
       },
       {"media-started-playing", "media-paused"}},
      {"a theme colour",
       [&] { page->SetThemeColor(0xFF336699); },
       {"did-change-theme-color [\"#336699\"]"}},
      {"no theme colour any more",
       [&] { page->SetThemeColor(std::nullopt); },
       {"did-change-theme-color [null]"}},
      {"the page's widget takes and loses the focus",
       [&] {
         // Focus is called twice and must be reported once, since the second call changes nothing.
         widget->Focus();
         widget->Focus();
         widget->Blur();
       },
       {"focus", "blur"}},
      {"a plug-in the engine does not know crashed",
       [&] { page->NotifyPluginCrashed(base::FilePath("/no/plugin"), 12); },
       {"plugin-crashed [\"\",\"\"]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.act();
    EXPECT_EQ(TakeLog(), c.expected);
  }
}

// A page's wish for new window bounds reaches the windows and views that show it, unless a
// listener prevents it, as does the DevTools panel's new layout; a context menu is always the
// application's to show.
TEST_F(ContentsObjectTest, BoundsRequestsAndContextMenus) {
  InstallContextMenuFrameGetter();
  ContentsObjectImpl* object = Make();
  LoadAndWait(object, "a.html");
  content::PageContents* page = object->page();
  content::PageContentsDelegate* delegate = page->GetDelegate();
  struct BoundsObserver : ContentsObjectObserver {
    void OnContentsBoundsRequested(const gfx::Rect& bounds) override { asked.push_back(bounds); }
    void OnDevToolsLaidOut() override { ++laid_out; }
    std::vector<gfx::Rect> asked;
    int laid_out = 0;
  } observer;
  object->AddContentsObserver(&observer);
  TakeLog();

  // The request becomes an event first. As no listener prevents it, it goes on to the observers,
  // here with the same rectangle.
  delegate->SetContentsBounds(page, {1, 2, 300, 200});
  EXPECT_EQ(TakeLog(),
            std::vector<std::string>{
                "contents-bounds-update [{\"x\":1,\"y\":2,\"width\":300,\"height\":200}]"});
  EXPECT_EQ(observer.asked, std::vector<gfx::Rect>{gfx::Rect(1, 2, 300, 200)});
  RunScript("contents.on('contents-bounds-update', (event) => event.preventDefault())");
  delegate->SetContentsBounds(page, {5, 5, 10, 10});
  // The event is still emitted for the second request, but the observer's count stays at 1:
  // preventing it stops the step from the script to the windows.
  EXPECT_EQ(TakeLog().size(), 1u);
  EXPECT_EQ(observer.asked.size(), 1u);
  // The DevTools panel's new layout reaches the observers, and no script.
  object->NotifyContentsObservers();
  EXPECT_EQ(observer.laid_out, 1);
  EXPECT_TRUE(TakeLog().empty());
  // The observer is a local of this test while the object lives until TearDown, so it must be
  // removed before the body ends.
  object->RemoveContentsObserver(&observer);

  // The answer is true even with no listener. True tells the engine that the menu has been dealt
  // with, so it shows none of its own.
  EXPECT_TRUE(delegate->HandleContextMenu(object->MainFrame(), content::ContextMenuParams()));
  RunScript(
      "contents.on('context-menu', (event, params) => "
      "log.push('menu in the main frame: ' + (params.frame === contents.mainFrame)))");
  TakeLog();
  EXPECT_TRUE(delegate->HandleContextMenu(object->MainFrame(), content::ContextMenuParams()));
  const std::vector<std::string> log = TakeLog();
  // One entry is the emitter's and the other is pushed by the listener. The first is checked by
  // its beginning alone, because the JSON of the menu's parameters is long and not the subject
  // here.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].rfind("context-menu ", 0), 0u);
  EXPECT_EQ(log[1], "menu in the main frame: true");
  SetContextMenuFrameGetter(nullptr);
}

// The engine's hang monitor: the page turns unresponsive, then responsive again.
TEST_F(ContentsObjectTest, HangsAndFaviconsAreReported) {
  ContentsObjectImpl* object = Make();
  content::PageContents* page = object->page();
  content::PageContentsDelegate* delegate = page->GetDelegate();
  TakeLog();
  delegate->RendererUnresponsive(page);
  delegate->RendererResponsive(page);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"unresponsive", "responsive"}));

  // Each valid favicon URL once, in the order first given; other icons and invalid URLs are not.
  using IconType = content::FaviconURL::IconType;
  // Candidates 0 and 3 pass. Candidate 1 is a touch icon, 2 has an invalid URL, and 4 repeats 0,
  // so the event lists a.ico and then b.ico.
  std::vector<content::FaviconURL> candidates(5);
  candidates[0].icon_url = url::Url("https://example.com/a.ico");
  candidates[0].icon_type = IconType::kFavicon;
  candidates[1].icon_url = url::Url("https://example.com/touch.png");
  candidates[1].icon_type = IconType::kTouchIcon;
  candidates[2].icon_url = url::Url("not a url");
  candidates[2].icon_type = IconType::kFavicon;
  candidates[3].icon_url = url::Url("https://example.com/b.ico");
  candidates[3].icon_type = IconType::kFavicon;
  candidates[4] = candidates[0];
  static_cast<content::PageContentsObserver*>(object)->DidUpdateFaviconURL(object->MainFrame(),
                                                                           candidates);
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"page-favicon-updated "
                                                "[[\"https://example.com/a.ico\","
                                                "\"https://example.com/b.ico\"]]"});
}

TEST_F(ContentsObjectTest, ConsoleMessagesAreHandledOnlyWhenPrevented) {
  ContentsObjectImpl* object = Make();
  content::PageContentsDelegate* delegate = object->page()->GetDelegate();
  // The return value tells the engine whether the message has been taken. False lets it write the
  // message out itself; a listener's preventDefault turns that into true. The event is emitted in
  // both cases, as the log shows.
  EXPECT_FALSE(delegate->DidAddMessageToConsole(object->page(), 1, u"plain", 3, u"a.js"));
  RunScript("contents.on('console-message', (event) => event.preventDefault())");
  EXPECT_TRUE(delegate->DidAddMessageToConsole(object->page(), 2, u"kept", 4, u"b.js"));
  EXPECT_EQ(TakeLogOf({"console-message"}),
            (std::vector<std::string>{"console-message [1,\"plain\",3,\"a.js\"]",
                                      "console-message [2,\"kept\",4,\"b.js\"]"}));
}

TEST_F(ContentsObjectTest, BeforeUnloadAnswersByKind) {
  RunScript("globalThis.other = new WebContents()");
  struct Case {
    const char* options;
    bool page_proceeds;
    bool unload_proceeds;
  } cases[] = {
      {"{}", false, false},
      {"{}", true, true},
      {"{type: 'browserView'}", false, false},
      {"{offscreen: true}", false, false},
      {"{type: 'webview', embedder: other}", false, true},
      {"{type: 'webview', embedder: other}", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.options) + (c.page_proceeds ? " proceeds" : " stays"));
    ContentsObjectImpl* object = Make(c.options);
    TakeLog();
    // The answer starts as the opposite of the expected one, so a delegate that did not write to
    // it at all would fail the row.
    bool proceed = !c.unload_proceeds;
    object->page()->GetDelegate()->BeforeUnloadFired(object->page(), c.page_proceeds, &proceed);
    EXPECT_EQ(proceed, c.unload_proceeds);
    EXPECT_EQ(TakeLogOf({"before-unload-fired"}),
              std::vector<std::string>{std::string("before-unload-fired [") +
                                       (c.page_proceeds ? "true" : "false") + "]"});
  }
}

TEST_F(ContentsObjectTest, ACloseRequestDestroysEveryKindButAWebview) {
  RunScript("globalThis.other = new WebContents()");
  ContentsObjectImpl* guest = Make("{type: 'webview', embedder: other}");
  const int32_t guest_id = guest->id();
  // For a webview the request is reported by close and nothing more: deciding what to do is left
  // to the embedder, and after the tasks have run the object is still registered.
  guest->page()->GetDelegate()->CloseContents(guest->page());
  RunUntilIdle();
  EXPECT_EQ(ContentsObjectImpl::Lookup(guest_id), guest);
  EXPECT_EQ(TakeLogOf({"close", "destroyed"}), std::vector<std::string>{"close"});

  ContentsObjectImpl* window = Make();
  const int32_t window_id = window->id();
  window->page()->GetDelegate()->CloseContents(window->page());
  // Posted: the object is still there when the request returns.
  EXPECT_EQ(ContentsObjectImpl::Lookup(window_id), window);
  RunUntilIdle();
  EXPECT_EQ(ContentsObjectImpl::Lookup(window_id), nullptr);
  EXPECT_EQ(TakeLogOf({"close", "will-destroy", "destroyed"}),
            (std::vector<std::string>{"close", "will-destroy", "destroyed"}));
  // The wrapper stays in script after the C++ object has gone. isDestroyed still answers on it,
  // while a method that needs the object throws a TypeError; script can use the former to find out
  // beforehand.
  EXPECT_EQ(RunScriptToString("contents.isDestroyed()"), "true");
  EXPECT_EQ(RunScriptExpectingException("contents.getURL()").find("TypeError"), 0u);
}

TEST_F(ContentsObjectTest, DestroyedInsideItsOwnHandler) {
  ContentsObjectImpl* object = Make();
  // The handler calls destroy while the object is in the middle of emitting. The object has to get
  // through that emission before its memory goes, and destroyed must be the last entry: nothing of
  // it may be emitted afterwards.
  RunScript("contents.on('did-start-loading', () => contents.destroy())");
  const int32_t id = object->id();
  LoadAndWait(object, "a.html");
  EXPECT_EQ(ContentsObjectImpl::Lookup(id), nullptr);
  const std::vector<std::string> log = TakeLog();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "did-start-loading");
  EXPECT_EQ(log.back(), "destroyed");
}

TEST_F(ContentsObjectTest, AdoptionFindsTheSameObjectUntilItGoes) {
  auto page = content::PageContents::Create(content::PageContents::CreateParams(nullptr));
  ContentsObjectImpl::Created first = ContentsObjectImpl::FromOrCreate(isolate(), page.get());
  ASSERT_TRUE(first.object);
  // An adopted page that is not marked as an extension's becomes a remote object, which watches
  // the page without taking it over: it does not become its delegate and gives it no permission
  // helper. A second adoption finds the same object.
  EXPECT_EQ(first.object->kind(), ContentsKind::kRemote);
  EXPECT_EQ(page->GetDelegate(), nullptr) << "an adopted remote page keeps its delegate";
  EXPECT_FALSE(ContentsPermissionHelper::FromContents(page.get()));
  EXPECT_EQ(ContentsObjectImpl::FromOrCreate(isolate(), page.get()).object, first.object);
  // A close request never reaches it.
  page->ClosePage();
  RunUntilIdle();
  EXPECT_TRUE(TakeLogOf({"close"}).empty());
  const int32_t first_id = first.object->id();
  delete first.object;
  EXPECT_TRUE(page) << "the remote object's teardown leaves the page alone";
  ContentsObjectImpl::Created second = ContentsObjectImpl::FromOrCreate(isolate(), page.get());
  ASSERT_TRUE(second.object);
  // Once the first object is deleted the page can be adopted again, and it gets a new object with
  // a higher id rather than the old one back.
  EXPECT_GT(second.object->id(), first_id);
  delete second.object;
}

TEST_F(ContentsObjectTest, TheOwnedPageGoesWithTheObject) {
  ContentsObjectImpl* object = Make();
  LoadAndWait(object, "a.html");
  // The weak pointer turns null when the page is deleted, which can be checked without touching
  // freed memory. In contrast to adopted pages, a page made by the constructor belongs to its
  // object.
  base::WeakPtr<content::PageContents> page = object->page()->GetWeakPtr();
  delete object;
  EXPECT_FALSE(page);
  EXPECT_EQ(TakeLogOf({"will-destroy", "destroyed"}),
            (std::vector<std::string>{"will-destroy", "destroyed"}));
}

TEST_F(ContentsObjectTest, ARendererThatDiesReportsTheProcessAndTheView) {
  ContentsObjectImpl* object = Make();
  LoadAndWait(object, "a.html");
  // The process id is noted before the crash, because the events about the view carry the id of
  // the process that died and the frame can no longer be relied on for it afterwards.
  const int process = object->MainFrameProcessId();
  TakeLog();
  renderers_.last()->Crash();
  RunUntilIdle();
  EXPECT_EQ(
      TakeLogOf({"render-process-gone", "render-view-deleted", "current-render-view-deleted"}),
      (std::vector<std::string>{"render-process-gone [{\"reason\":\"crashed\",\"exitCode\":11}]",
                                "render-view-deleted [" + std::to_string(process) + "]",
                                "current-render-view-deleted [" + std::to_string(process) + "]"}));
}

TEST_F(ContentsObjectTest, FrameObjectsFollowTheirNode) {
  ContentsObjectImpl* object = Make();
  LoadAndWait(object, "a.html");
  v8::Local<v8::Value> main = RunScript("globalThis.main = contents.mainFrame");
  FrameObject* frame = WrappedNativeObjectFromWrapper<FrameObject>(isolate(), main);
  ASSERT_TRUE(frame);
  // The node id identifies the place in the frame tree, not the document or the host in it. It
  // therefore stays the same over the cross-site load below, and so does the script object that is
  // tied to it.
  const int node_id = frame->frame_tree_node_id();
  EXPECT_EQ(RunScriptToString("main === contents.mainFrame"), "true");
  EXPECT_EQ(RunScriptToString("main.url"), FileUrl("a.html"));
  EXPECT_EQ(RunScriptToString("main.top === main && main.parent === null"), "true");
  // With no sub-frames, frames is empty, but framesInSubtree counts the frame itself, hence 0 and
  // 1.
  EXPECT_EQ(RunScriptToString("main.frames.length + ',' + main.framesInSubtree.length"), "0,1");
  // A file document's own origin is opaque.
  EXPECT_EQ(RunScriptToString("main.origin"), "null");

  // A cross-site navigation swaps the host: the same object answers for the new document.
  ASSERT_TRUE(object->page()->GetController().LoadURL(url::Url("data:text/html,<p>d")));
  RunUntilIdle();
  EXPECT_EQ(RunScriptToString("main === contents.mainFrame"), "true");
  EXPECT_EQ(RunScriptToString("main.frameTreeNodeId"), std::to_string(node_id));
  EXPECT_EQ(RunScriptToString("main.origin"), "null");
  EXPECT_FALSE(frame->disposed());

  // Disposed: the node id stays readable, every other member throws.
  frame->MarkDisposed();
  EXPECT_EQ(RunScriptToString("main.frameTreeNodeId"), std::to_string(node_id));
  // These members need a live frame, so after MarkDisposed each of them throws the same error. The
  // list covers plain properties, the links to other frames and one method call.
  for (const char* member :
       {"main.url", "main.name", "main.processId", "main.routingId", "main.osProcessId",
        "main.origin", "main.visibilityState", "main.top", "main.parent", "main.frames",
        "main.framesInSubtree", "main.reload()"}) {
    SCOPED_TRACE(member);
    EXPECT_EQ(RunScriptExpectingException(member), "Error: " + std::string(kFrameDisposedError));
  }
  RunScript(R"(main.executeJavaScript('1').catch((e) => { globalThis.rejected = e.message; }))");
  RunTasks();
  EXPECT_EQ(RunScriptToString("rejected"), kFrameDisposedError);
  // The frame is already disposed, and yet the wrong argument type is what gets reported, and by a
  // throw: arguments are checked first. With valid arguments, as above, the disposed frame shows
  // up as a rejected promise instead.
  EXPECT_EQ(RunScriptExpectingException("main.executeJavaScript('1', 'yes')"),
            "TypeError: " + std::string(kUserGestureNotBooleanError));
}

// The channels of the main process's messages as one renderer frame receives them.
class RecordingFrameReceiver : public MainToRendererIpc {
 public:
  // Binds the frame's connections from now on, for frame `routing_id` of `renderer`.
  void ServeFrame(content::TestRenderer* renderer, int32_t routing_id) {
    // The binder is called for each connection the frame makes, so a frame that reconnects gets a
    // further receiver in the same recorder. It holds a plain pointer, so the recorder has to stay
    // alive as long as the frame may still bind.
    renderer->frame_interfaces(routing_id)
        ->Add<MainToRendererIpc>(base::BindRepeating(
            [](RecordingFrameReceiver* self,
               ipc::PendingAssociatedReceiver<MainToRendererIpc> pending) {
              self->receivers_.push_back(
                  std::make_unique<ipc::AssociatedReceiver<MainToRendererIpc>>(self));
              self->receivers_.back()->Bind(std::move(pending));
            },
            this));
  }
  const std::vector<std::string>& channels() const { return channels_; }

  // MainToRendererIpc:
  void DeliverMessage(bool internal,
                      const std::string& channel,
                      StructuredCloneMessage arguments) override {
    // Just the channel name is recorded; the internal flag and the arguments do not matter to the
    // test that reads this list.
    channels_.push_back(channel);
  }
  void DeliverPortMessage(const std::string& channel, TransferableMessage message) override {
    channels_.push_back(channel);
  }
  void TakeHeapSnapshot(base::File file, TakeHeapSnapshotCallback callback) override {
    // The reply is given straight away, with failure, so that a caller would not be left waiting
    // on a recorder that writes no snapshot.
    std::move(callback).Run(false);
  }

 private:
  // The receivers are kept because a receiver that is destroyed closes its connection, and
  // messages sent later would then be lost.
  std::vector<std::unique_ptr<ipc::AssociatedReceiver<MainToRendererIpc>>> receivers_;
  std::vector<std::string> channels_;
};

TEST_F(ContentsObjectTest, ASwapKeepsTheFrameObjectAndTheOldDocumentsMessagesFromTheNewOne) {
  ContentsObjectImpl* object = Make();
  LoadAndWait(object, "a.html");
  RecordingFrameReceiver old_document;
  // The recorder is put in place before the first message, since that message is what makes the
  // connection. Added later, it would miss the connection and record nothing.
  old_document.ServeFrame(renderers_.last(), object->MainFrame()->GetRoutingID());
  RunScript("globalThis.main = contents.mainFrame; main._send(false, 'before', 1)");
  RunTasks();
  ASSERT_EQ(old_document.channels(), std::vector<std::string>{"before"});
  const std::string node_id = RunScriptToString("main.frameTreeNodeId");

  // A document of another site: a new host in a new process. What is sent while it loads is the
  // old document's; it must never reach the new one.
  content::FrameHost* old_host = object->MainFrame();
  ASSERT_TRUE(object->page()->GetController().LoadURL(url::Url("data:text/html,<p>d")));
  // No tasks have run since LoadURL, so the new document has not committed and this message still
  // belongs to the old one.
  RunScript("main._send(false, 'during', 2)");
  RunTasks();
  // The test is meaningful just when the host was really swapped; a load that stayed in the same
  // host would make the checks below pass for the wrong reason.
  ASSERT_NE(object->MainFrame(), old_host);
  EXPECT_EQ(RunScriptToString("main === contents.mainFrame"), "true");
  EXPECT_EQ(RunScriptToString("main.frameTreeNodeId"), node_id);

  // The new document's connection is made on its first message.
  RecordingFrameReceiver new_document;
  new_document.ServeFrame(renderers_.last(), object->MainFrame()->GetRoutingID());
  RunScript("main._send(false, 'after', 3)");
  RunTasks();
  // The list must be exactly one entry: neither before nor during may turn up in the new document.
  // On the old side just the first entry and the absence of after are checked, so it is left open
  // whether during still arrived there.
  EXPECT_EQ(new_document.channels(), std::vector<std::string>{"after"});
  EXPECT_EQ(old_document.channels().front(), "before");
  EXPECT_EQ(std::count(old_document.channels().begin(), old_document.channels().end(), "after"), 0);
}

TEST_F(ContentsObjectTest, EveryFirstLayoutOfTheMainFrameEmitsReadyToShow) {
  ContentsObjectImpl* object = Make();
  LoadAndWait(object, "a.html");
  content::FrameHost* child = MakeChildFrame(object, "child");
  ASSERT_TRUE(child);
  TakeLog();
  // A sub-frame's layout, or one from a frame that no longer exists, says nothing about the page
  // being ready, so neither call may emit.
  object->EmitFirstLayout(child);
  object->EmitFirstLayout(nullptr);
  EXPECT_EQ(TakeLogOf({"ready-to-show"}), std::vector<std::string>{});
  object->EmitFirstLayout(object->MainFrame());
  LoadAndWait(object, "b.html");
  // The second report comes from another document in the same object. The event belongs to a
  // document and not to the object's lifetime, so both reports are emitted.
  object->EmitFirstLayout(object->MainFrame());
  EXPECT_EQ(TakeLogOf({"ready-to-show"}),
            (std::vector<std::string>{"ready-to-show", "ready-to-show"}));
}

TEST_F(ContentsObjectTest, OnlyActiveFramesEmitFrameCreated) {
  ContentsObjectImpl* object = Make();
  TakeLog();
  // The first document's host is made speculative, and becomes the page's frame only when it
  // commits: nothing is emitted for it.
  LoadAndWait(object, "a.html");
  EXPECT_EQ(TakeLogOf({"frame-created"}), std::vector<std::string>{});
  // The details object is kept in a global beyond the handler, so that its frame property can be
  // read once while the sub-frame lives and once after the next load has removed it.
  RunScript("contents.on('frame-created', (event, details) => { globalThis.details = details; })");
  content::FrameHost* child = MakeChildFrame(object, "child");
  ASSERT_TRUE(child);
  EXPECT_EQ(TakeLogOf({"frame-created"}).size(), 1u);
  EXPECT_EQ(RunScriptToString("details.frame.name"), "child");
  // The getter reads the frame again: once the frame is gone it reads null.
  LoadAndWait(object, "b.html");
  EXPECT_EQ(RunScriptToString("details.frame"), "null");
}

TEST_F(ContentsObjectTest, ADeletedNodeDetachesItsFrameObject) {
  ContentsObjectImpl* object = Make();
  LoadAndWait(object, "a.html");
  content::FrameHost* child = MakeChildFrame(object, "child");
  ASSERT_TRUE(child);
  v8::Local<v8::Value> child_value = FrameObject::ToScript(isolate(), child);
  SetGlobal("child", child_value);
  FrameObject* child_object = WrappedNativeObjectFromWrapper<FrameObject>(isolate(), child_value);
  // The node id is read while the frame is alive, to be used as the key for the lookup after the
  // load. The global child keeps the wrapper reachable, so the frame object can still be asked
  // whether it was disposed.
  const int node_id = child_object->frame_tree_node_id();
  EXPECT_EQ(RunScriptToString("child.name + ' ' + contents.mainFrame.frames.length"), "child 1");
  EXPECT_EQ(RunScriptToString("child.parent === contents.mainFrame"), "true");

  LoadAndWait(object, "b.html");
  EXPECT_EQ(FrameObject::FromNodeId(node_id), nullptr);
  EXPECT_TRUE(child_object->disposed());
  EXPECT_EQ(RunScriptToString("child.frameTreeNodeId"), std::to_string(node_id));
  EXPECT_EQ(RunScriptExpectingException("child.url"), "Error: " + std::string(kFrameDisposedError));
}

TEST_F(ContentsObjectTest, OnlyTheMainFrameOrAnAllowedSubFrameSpeaksForThePage) {
  for (bool allowed : {false, true}) {
    SCOPED_TRACE(allowed);
    ContentsObjectImpl* object = Make(allowed ? "{nodeInSubframes: true}" : "{}");
    LoadAndWait(object, "a.html");
    content::FrameHost* child = MakeChildFrame(object, "child");
    ASSERT_TRUE(child);
    EXPECT_TRUE(FrameSpeaksForPage(*object->MainFrame()));
    // The main frame speaks for the page in both rounds. The sub-frame does so just when the page
    // was made with nodeInSubframes, so this check follows the option exactly.
    EXPECT_EQ(FrameSpeaksForPage(*child), allowed);
    delete object;
  }
}

TEST_F(ContentsObjectTest, DraggableRegionsAreKeptPerFrameAndGoWithTheirFrame) {
  // The window has to be frameless, because regions are not taken for a window with a frame of its
  // own, as the last part of the test shows.
  std::unique_ptr<HostWindow> window = MakeWindow(/*frame=*/false);
  ContentsObjectImpl* object = Make("{nodeInSubframes: true}");
  object->SetOwnerWindow(window.get());
  LoadAndWait(object, "a.html");
  content::FrameHost* main = object->MainFrame();
  content::FrameHost* child = MakeChildFrame(object, "child");
  ASSERT_TRUE(child);
  // The main frame's bar with a button cut out of it, the sub-frame's handle below it.
  object->UpdateDraggableRegions(
      main, {{.draggable = true, .x = 0, .y = 0, .width = 100, .height = 20},
             {.draggable = false, .x = 10, .y = 0, .width = 10, .height = 20}});
  object->UpdateDraggableRegions(child,
                                 {{.draggable = true, .x = 0, .y = 50, .width = 10, .height = 10}});
  struct Point {
    gfx::Point point;
    bool draggable;
  };
  auto expect_points = [&](const std::vector<Point>& points) {
    for (const Point& p : points) {
      SCOPED_TRACE(::testing::Message() << p.point.x() << "," << p.point.y());
      EXPECT_EQ(object->IsDraggableAt(p.point), p.draggable);
    }
  };
  // The bar covers columns 0 to 99 and rows 0 to 19, less the button at columns 10 to 19. So (5,5)
  // drags, (15,5) hits the button, and (50,19) is still in the bar's last row. The sub-frame's
  // handle holds (5,55), while (50,50) lies to its right.
  expect_points(
      {{{5, 5}, true}, {{15, 5}, false}, {{50, 19}, true}, {{5, 55}, true}, {{50, 50}, false}});

  // A frame's report replaces only its own regions.
  object->UpdateDraggableRegions(main, {});
  // An empty report clears the main frame's bar, and the sub-frame's handle has to stay. Regions
  // kept in one list for the page would have lost both here.
  expect_points({{{5, 5}, false}, {{5, 55}, true}});
  // A report from a frame that went is dropped.
  object->UpdateDraggableRegions(nullptr,
                                 {{.draggable = true, .x = 0, .y = 0, .width = 9, .height = 9}});
  expect_points({{{5, 5}, false}});

  // The sub-frame goes with the next document, and its regions with it.
  LoadAndWait(object, "b.html");
  expect_points({{{5, 55}, false}});
  // A document in another process replaces the one that marked the regions.
  object->UpdateDraggableRegions(object->MainFrame(),
                                 {{.draggable = true, .x = 0, .y = 0, .width = 100, .height = 20}});
  expect_points({{{5, 5}, true}});
  ASSERT_TRUE(object->page()->GetController().LoadURL(url::Url("data:text/html,<p>d")));
  RunTasks();
  // This makes sure the load really swapped the host. The old host marked the region, and the new
  // document has reported none, so the point must no longer drag.
  ASSERT_NE(object->MainFrame(), main);
  expect_points({{{5, 5}, false}});

  // A framed window is dragged by its frame: the page's regions are not taken.
  std::unique_ptr<HostWindow> framed = MakeWindow(/*frame=*/true);
  object->SetOwnerWindow(framed.get());
  object->UpdateDraggableRegions(object->MainFrame(),
                                 {{.draggable = true, .x = 0, .y = 0, .width = 100, .height = 20}});
  expect_points({{{5, 5}, false}});
  object->SetOwnerWindow(nullptr);
}

TEST_F(ContentsObjectTest, ExecuteJavaScriptAnswersWithTheValue) {
  ContentsObjectImpl* object = Make();
  LoadAndWait(object, "a.html");
  // The test renderer answers with the script's own text as the completion value's JSON.
  RunScript(R"(contents.mainFrame.executeJavaScript('[6, {"seven": 7}]')
      .then((v) => { globalThis.answer = v; }, (e) => { globalThis.answer = 'rejected ' + e; }))");
  RunTasks();
  // The answer is parsed from JSON into a real value. Had it stayed a string, stringify would have
  // put quotes round it and escaped those inside.
  EXPECT_EQ(RunScriptToString("JSON.stringify(answer)"), "[6,{\"seven\":7}]");
}

TEST_F(ContentsObjectTest, DevToolsOpenAndCloseEmitTheirEvents) {
  ContentsObjectImpl* object = Make();
  TakeLog();
  object->devtools()->ShowDevTools(/*activate=*/false);
  // Showing DevTools that are already open reports devtools-opened again. With activate false no
  // focus event comes, and one close is enough for both calls.
  object->devtools()->ShowDevTools(/*activate=*/false);
  object->devtools()->CloseDevTools();
  EXPECT_EQ(TakeLogOf({"devtools-opened", "devtools-closed", "devtools-focused"}),
            (std::vector<std::string>{"devtools-opened", "devtools-opened", "devtools-closed"}));

  // A message from the front end is recognised by its content: the reload request becomes one
  // event, and a method that is not known is passed over without an error.
  object->devtools()->HandleMessageFromFrontEnd(kReloadInspectedPageRequest);
  object->devtools()->HandleMessageFromFrontEnd(R"({"method":"somethingElse"})");
  EXPECT_EQ(TakeLogOf({"devtools-reload-page"}), std::vector<std::string>{"devtools-reload-page"});
}

TEST_F(ContentsObjectTest, OpenedDevToolsShowInTheInspectedPagesWindow) {
  std::unique_ptr<HostWindow> window = MakeWindow();
  ContentsObjectImpl* object = Make();
  object->SetOwnerWindow(window.get());
  object->devtools()->ShowDevTools(/*activate=*/true);
  content::PageContents* front_end = object->devtools()->GetFrontEndContents();
  ASSERT_TRUE(front_end);
  // The front end is an engine page of its own, which gets a contents object by adoption. It is
  // therefore of the remote kind, and its owner window is the inspected page's, taken from the
  // owner record.
  ContentsObjectImpl* front_end_object = ContentsObjectImpl::FromPage(front_end);
  ASSERT_TRUE(front_end_object);
  EXPECT_EQ(front_end_object->kind(), ContentsKind::kRemote);
  EXPECT_EQ(OwnerWindowRecord::FindOwnerWindow(front_end), window.get());
  EXPECT_EQ(TakeLogOf({"devtools-opened", "devtools-focused"}),
            (std::vector<std::string>{"devtools-opened", "devtools-focused"}));
  object->devtools()->CloseDevTools();
  object->SetOwnerWindow(nullptr);
}

TEST_F(ContentsObjectTest, HtmlFullScreenFollowsThePageAndSparesAWindowAlreadyInIt) {
  struct Case {
    const char* name;
    const char* options;
    // The three window fields give its state before the page enters, while it is in full screen
    // and after it has left. The last field says whether the object noted that the window had been
    // in full screen already, in which case leaving must not take it out.
    bool window_fullscreen_before;
    bool window_fullscreen_inside;
    bool window_fullscreen_after;
    bool native;
  } cases[] = {
      {"the page takes its window into full screen and out", "{}", false, true, false, false},
      {"a window already in full screen stays so", "{}", true, true, true, true},
      {"the web setting keeps the window out of it", "{fullscreenKeepsWindow: true}", false, false,
       false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<HostWindow> window = MakeWindow();
    ContentsObjectImpl* object = Make(c.options);
    object->SetOwnerWindow(window.get());
    window->SetWindowFullscreen(c.window_fullscreen_before);
    TakeLog();
    object->SetHtmlFullscreen(true);
    EXPECT_TRUE(object->html_fullscreen());
    // The object answers true even in the row where the window itself stays as it was: towards the
    // page, full screen has been reached. The window's real state is compared separately below.
    EXPECT_TRUE(object->IsWindowFullscreen());
    EXPECT_EQ(object->native_fullscreen(), c.native);
    EXPECT_EQ(window->IsWindowFullscreen(), c.window_fullscreen_inside);
    // Entering twice has to count as once. The event list at the end holds a single enter and a
    // single leave.
    object->SetHtmlFullscreen(true);
    object->ExitFullscreen();
    EXPECT_FALSE(object->html_fullscreen());
    EXPECT_EQ(window->IsWindowFullscreen(), c.window_fullscreen_after);
    EXPECT_EQ(TakeLogOf({"enter-html-full-screen", "leave-html-full-screen"}),
              (std::vector<std::string>{"enter-html-full-screen", "leave-html-full-screen"}));
    object->SetOwnerWindow(nullptr);
    delete object;
  }
}

TEST_F(ContentsObjectTest, AGuestsFullScreenIsMirroredToItsEmbedderAndBack) {
  std::unique_ptr<HostWindow> window = MakeWindow();
  ContentsObjectImpl* embedder = Make();
  RunScript("globalThis.other = contents");
  embedder->SetOwnerWindow(window.get());
  ContentsObjectImpl* guest = Make("{type: 'webview', embedder: other}");
  // This webview has the same embedder but is not added to the session's guest registry. It shows
  // that leaving spreads through the registry and not through the embedder option.
  ContentsObjectImpl* unregistered = Make("{type: 'webview', embedder: other}");
  GetGuestContentsRegistry(embedder->page())
      ->AddGuestContents(guest->id(), embedder->page(), guest->page());
  guest->SetHtmlFullscreen(true);
  unregistered->SetHtmlFullscreen(true);
  EXPECT_TRUE(guest->html_fullscreen());
  // Full screen of a registered guest goes up to the embedder, and from there to the window, which
  // the embedder owns.
  EXPECT_TRUE(embedder->html_fullscreen());
  EXPECT_TRUE(window->IsWindowFullscreen());
  // The embedder leaves: its guest leaves with it.
  embedder->ExitFullscreen();
  EXPECT_FALSE(embedder->html_fullscreen());
  EXPECT_FALSE(guest->html_fullscreen());
  EXPECT_TRUE(unregistered->html_fullscreen()) << "only the session's guests are the embedder's";
  EXPECT_FALSE(window->IsWindowFullscreen());
  embedder->SetOwnerWindow(nullptr);
}

TEST_F(ContentsObjectTest, AFullScreenRequestWithoutAWindowChangesNothing) {
  ContentsObjectImpl* object = Make();
  LoadAndWait(object, "a.html");
  // A granted answer can come when there is no window to switch, and then the state must not
  // change. The two calls after it add first a window without a grant and then both together,
  // which is the one case that enters.
  object->EnterFullscreenGranted(object->MainFrame()->GetGlobalId(), {}, /*granted=*/true);
  EXPECT_FALSE(object->html_fullscreen());
  std::unique_ptr<HostWindow> window = MakeWindow();
  object->SetOwnerWindow(window.get());
  object->EnterFullscreenGranted(object->MainFrame()->GetGlobalId(), {}, /*granted=*/false);
  EXPECT_FALSE(object->html_fullscreen());
  object->EnterFullscreenGranted(object->MainFrame()->GetGlobalId(), {}, /*granted=*/true);
  EXPECT_TRUE(object->html_fullscreen());
  object->SetOwnerWindow(nullptr);
}

// Asks, while the window switches, whether the page is in full screen or entering it.
class PendingQueryObserver : public HostWindowObserver {
 public:
  // The constructor registers the observer with the window, but nothing here removes it. The test
  // has to call RemoveObserver before the observer is destroyed.
  PendingQueryObserver(HostWindow* window, ContentsObjectImpl* object) : object_(object) {
    window->AddObserver(this);
  }
  std::vector<bool> answers;
  void OnFullscreenEntered() override {
    // The question is asked from inside the window's notification, while the switch is still going
    // on. After the switch the answer would no longer tell a pending entry from a finished one.
    answers.push_back(
        static_cast<content::PageContentsDelegate*>(object_)->IsFullscreenForTabOrPending(
            object_->page()));
  }

 private:
  ContentsObjectImpl* const object_;
};

TEST_F(ContentsObjectTest, OnlyTheWindowSwitchThePageAskedForIsItsPendingFullScreen) {
  struct Case {
    const char* name;
    bool page_asks;
    bool window_already_fullscreen;
    std::vector<bool> answers_while_switching;
  } cases[] = {
      {"the page's own entry is pending while the window switches", true, false, {true}},
      {"a switch of the window's own is not the page's", false, false, {false}},
      {"a window already in full screen does not switch", true, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<HostWindow> window = MakeWindow();
    ContentsObjectImpl* object = Make();
    LoadAndWait(object, "a.html");
    object->SetOwnerWindow(window.get());
    if (c.window_already_fullscreen)
      window->SetWindowFullscreen(true);
    PendingQueryObserver observer(window.get(), object);
    if (c.page_asks)
      object->EnterFullscreenGranted(object->MainFrame()->GetGlobalId(), {}, /*granted=*/true);
    else
      window->SetWindowFullscreen(true);
    EXPECT_EQ(observer.answers, c.answers_while_switching);
    // After the switch the answer follows from who asked. In the last row the window did not move
    // at all, so no answers were collected, and still the page counts as in full screen because it
    // asked for it.
    EXPECT_EQ(static_cast<content::PageContentsDelegate*>(object)->IsFullscreenForTabOrPending(
                  object->page()),
              c.page_asks);
    // No mark is left behind for a later switch.
    EXPECT_EQ(window->fullscreen_transition_type(), FullscreenTransitionType::kNone);
    window->RemoveObserver(&observer);
    object->SetOwnerWindow(nullptr);
    delete object;
  }
}

// The object as its page sees it.
content::PageContentsDelegate* Delegate(ContentsObjectImpl* object) {
  // The conversion to the base lets the tests call the object through the interface its page uses.
  return object;
}

// Every request of the page's session is answered at once with `status`.
void AnswerRequestsWith(ContentsObjectImpl* object, content::PermissionStatus status) {
  // The handler belongs to the session and not to the page, so it also answers for other objects
  // in the same session until another one is set. It runs the response inside the request; the
  // page side may still need posted tasks to finish.
  static_cast<SessionContext*>(object->page()->GetBrowserContext())
      ->GetPermissionArbiter()
      ->SetRequestHandler(base::BindRepeating(
          [](content::PermissionStatus status, content::PageContents*, content::PermissionType,
             PermissionArbiter::ResponseCallback response,
             const base::Value&) { response.Run(status); },
          status));
}

TEST_F(ContentsObjectTest, LockAndMediaRequestsFollowThePermissionAnswer) {
  struct Case {
    const char* name;
    content::PermissionStatus status;
    bool granted;
  } cases[] = {
      {"granted", content::PermissionStatus::kGranted, true},
      {"denied", content::PermissionStatus::kDenied, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContentsObjectImpl* object = Make();
    LoadAndWait(object, "a.html");
    AnswerRequestsWith(object, c.status);
    content::PageContents* page = object->page();
    content::FrameHost* frame = object->MainFrame();
    content::TestRenderer* renderer = renderers_.last();

    page->OnRequestPointerLock(frame, /*user_gesture=*/true, /*last_unlocked_by_target=*/false);
    page->OnRequestKeyboardLock(frame, /*esc_key_locked=*/true);
    // The optional is empty until the callback runs, so a request that was not answered can be
    // told from one that was denied. The request names its frame by process id and routing id,
    // which is why both are filled in from the live frame.
    std::optional<content::MediaStreamRequestResult> media_result;
    content::MediaStreamRequest request;
    request.render_process_id = frame->GetProcess()->GetID();
    request.render_frame_id = frame->GetRoutingID();
    request.security_origin = url::Url(FileUrl("a.html"));
    request.audio_type = content::MediaStreamType::kGumTabAudioCapture;
    Delegate(object)->RequestMediaAccessPermission(
        page, request,
        base::BindOnce([](std::optional<content::MediaStreamRequestResult>* out,
                          const content::StreamDevicesSet&,
                          content::MediaStreamRequestResult result) { *out = result; },
                       &media_result));
    RunTasks();

    EXPECT_EQ(page->HasPointerLock(), c.granted);
    // The ASSERTs come before back(), which must not be called on an empty vector. The renderer
    // has to get an answer in the denied case as well, or the page's promise would stay open.
    ASSERT_FALSE(renderer->received().pointer_lock_responses.empty());
    EXPECT_EQ(renderer->received().pointer_lock_responses.back().second,
              static_cast<int32_t>(c.granted ? content::PointerLockResult::kSuccess
                                             : content::PointerLockResult::kPermissionDenied));
    EXPECT_EQ(page->HasKeyboardLock(), c.granted);
    ASSERT_FALSE(renderer->received().keyboard_lock_responses.empty());
    EXPECT_EQ(renderer->received().keyboard_lock_responses.back().second, c.granted);
    ASSERT_TRUE(media_result.has_value());
    EXPECT_EQ(*media_result == content::MediaStreamRequestResult::kOk, c.granted);
    delete object;
  }
}

TEST_F(ContentsObjectTest, MediaChecksAskTheSessionsCheckHandler) {
  ContentsObjectImpl* object = Make();
  LoadAndWait(object, "a.html");
  for (bool allowed : {true, false}) {
    SCOPED_TRACE(allowed);
    // The handler is replaced in each round on the same object, first allowing and then refusing.
    // The second answer must be the new handler's, so the first may not have been remembered.
    static_cast<SessionContext*>(object->page()->GetBrowserContext())
        ->GetPermissionArbiter()
        ->SetCheckHandler(
            base::BindRepeating([](bool allowed, content::PageContents*, content::PermissionType,
                                   const url::Url&, const base::Value&) { return allowed; },
                                allowed));
    EXPECT_EQ(Delegate(object)->CheckMediaAccessPermission(
                  object->MainFrame(), url::Url(FileUrl("a.html")).GetOrigin(),
                  content::MediaStreamType::kDeviceVideoCapture),
              allowed);
  }
}

TEST_F(ContentsObjectTest, KeysBeforeThePage) {
  using Type = content::WebInputEvent::Type;
  struct Case {
    const char* name;
    Type type;
    bool prevent;
    // Raw key-downs and key-ups are offered to listeners; characters and cooked key-downs are not.
    // Those two rows set prevent to true and still expect kNotHandled, since no listener gets the
    // chance to prevent them.
    const char* emitted_type;  // null: nothing emitted
    content::KeyboardEventProcessingResult answer;
  } cases[] = {
      {"a raw key-down reaches listeners as a key-down", Type::kRawKeyDown, false, "keyDown",
       content::KeyboardEventProcessingResult::kNotHandled},
      {"a prevented key-up is kept from the page", Type::kKeyUp, true, "keyUp",
       content::KeyboardEventProcessingResult::kHandled},
      {"a character is never emitted", Type::kChar, true, nullptr,
       content::KeyboardEventProcessingResult::kNotHandled},
      {"a cooked key-down is never emitted", Type::kKeyDown, true, nullptr,
       content::KeyboardEventProcessingResult::kNotHandled},
  };
  ContentsObjectImpl* object = Make();
  RunScript(R"(contents.on('before-input-event', (event, input) => {
    globalThis.seenType = input.type;
    if (globalThis.prevent) event.preventDefault();
  }))");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The seen type is set back to null before each row, so a row that emits nothing reads null
    // and not the type left by the row before it.
    RunScript(std::string("globalThis.seenType = null; globalThis.prevent = ") +
              (c.prevent ? "true" : "false"));
    content::NativeWebKeyboardEvent event;
    event.event.type = c.type;
    EXPECT_EQ(Delegate(object)->PreHandleKeyboardEvent(object->page(), event), c.answer);
    v8::String::Utf8Value seen(isolate(), RunScript("String(globalThis.seenType)"));
    EXPECT_EQ(std::string(*seen), c.emitted_type ? c.emitted_type : "null");
  }
}

content::NativeWebKeyboardEvent KeyDown(ui::KeyboardCode key, int32_t modifiers = 0) {
  content::NativeWebKeyboardEvent event;
  // The raw type is used because it is the kind of key-down that is emitted as before-input-event;
  // a cooked one would pass the listeners by.
  event.event.type = content::WebInputEvent::Type::kRawKeyDown;
  event.event.windows_key_code = key;
  event.event.modifiers = modifiers;
  return event;
}

TEST_F(ContentsObjectTest, EscapeEndsFullScreenAndTheLocksUnlessThePageLockedIt) {
  struct Case {
    const char* name;
    bool lock_keyboard;
    bool esc_key_locked;
    bool ends;
  } cases[] = {
      {"Escape ends full screen and the pointer lock", false, false, true},
      {"Escape ends the keyboard lock too", true, false, true},
      {"a page that locked the Escape key gets it", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<HostWindow> window = MakeWindow();
    ContentsObjectImpl* object = Make();
    object->SetOwnerWindow(window.get());
    LoadAndWait(object, "a.html");
    // The grants are installed before the requests, as full screen and both locks ask the session
    // for permission. RunTasks further down completes them, and the ASSERTs make sure the row
    // starts from the state it describes.
    AnswerRequestsWith(object, content::PermissionStatus::kGranted);
    content::PageContents* page = object->page();
    content::FrameHost* frame = object->MainFrame();
    content::TestRenderer* renderer = renderers_.last();
    page->OnEnterFullscreen(frame, {});
    page->OnRequestPointerLock(frame, /*user_gesture=*/true, /*last_unlocked_by_target=*/false);
    if (c.lock_keyboard)
      page->OnRequestKeyboardLock(frame, c.esc_key_locked);
    RunTasks();
    ASSERT_TRUE(object->html_fullscreen());
    ASSERT_TRUE(window->IsWindowFullscreen());
    ASSERT_TRUE(page->HasPointerLock());
    ASSERT_EQ(page->HasKeyboardLock(), c.lock_keyboard);
    ASSERT_FALSE(renderer->received().visual_properties.empty());
    EXPECT_TRUE(renderer->received().visual_properties.back().second) << "the page learns it";
    RunScript("globalThis.seenKeys = 0; contents.on('before-input-event', () => ++seenKeys)");
    TakeLog();

    // One Escape ends full screen and both locks together, and is then used up: the counter stays
    // at 0 because the listeners do not see it. When the page has locked the key, nothing ends and
    // the listener counts it once.
    EXPECT_EQ(Delegate(object)->PreHandleKeyboardEvent(page, KeyDown(ui::VKEY_ESCAPE)),
              c.ends ? content::KeyboardEventProcessingResult::kHandled
                     : content::KeyboardEventProcessingResult::kNotHandled);
    RunTasks();
    EXPECT_EQ(object->html_fullscreen(), !c.ends);
    EXPECT_EQ(window->IsWindowFullscreen(), !c.ends);
    EXPECT_EQ(page->HasPointerLock(), !c.ends);
    EXPECT_EQ(page->HasKeyboardLock(), c.lock_keyboard && !c.ends);
    EXPECT_EQ(renderer->received().pointer_lock_lost, c.ends ? 1 : 0);
    EXPECT_EQ(renderer->received().visual_properties.back().second, !c.ends);
    EXPECT_EQ(RunScriptToString("seenKeys"), c.ends ? "0" : "1")
        << "an Escape it ended is not the page's";
    EXPECT_EQ(TakeLogOf({"leave-html-full-screen"}).size(), c.ends ? 1u : 0u);

    // Nothing left to end: the next Escape is the page's like any key.
    if (c.ends) {
      // With full screen and the locks gone the same key has nothing to end, so it goes to the
      // listeners and is not handled. This shows that the first press left no state behind.
      EXPECT_EQ(Delegate(object)->PreHandleKeyboardEvent(page, KeyDown(ui::VKEY_ESCAPE)),
                content::KeyboardEventProcessingResult::kNotHandled);
      EXPECT_EQ(RunScriptToString("seenKeys"), "1");
    }
    object->SetOwnerWindow(nullptr);
    delete object;
  }
}

TEST_F(ContentsObjectTest, AWebviewDestroyedAsEscapeTakesItOutOfFullScreen) {
  std::unique_ptr<HostWindow> window = MakeWindow();
  ContentsObjectImpl* embedder = Make();
  RunScript("globalThis.other = contents");
  embedder->SetOwnerWindow(window.get());
  ContentsObjectImpl* guest = Make("{type: 'webview', embedder: other}");
  LoadAndWait(guest, "a.html");
  AnswerRequestsWith(guest, content::PermissionStatus::kGranted);
  guest->page()->OnEnterFullscreen(guest->MainFrame(), {});
  RunTasks();
  ASSERT_TRUE(guest->html_fullscreen());
  ASSERT_TRUE(embedder->html_fullscreen());
  const int32_t guest_id = guest->id();
  // A webview goes at once: its page with it, while the key is still being handled.
  RunScript("contents.on('leave-html-full-screen', () => contents.destroy())");
  // The key goes in through the page rather than straight to the delegate, so the page's own
  // handling is on the stack when the listener destroys the guest. That code has to notice that
  // its page is gone before going on.
  guest->page()->ForwardKeyboardEvent(KeyDown(ui::VKEY_ESCAPE));
  RunTasks();
  EXPECT_EQ(ContentsObjectImpl::Lookup(guest_id), nullptr);
  // The guest goes in the middle of leaving, and the embedder and the window still have to be
  // brought out of full screen. Otherwise they would stay in it with no guest left to end it.
  EXPECT_FALSE(embedder->html_fullscreen());
  EXPECT_FALSE(window->IsWindowFullscreen());
  embedder->SetOwnerWindow(nullptr);
}

TEST_F(ContentsObjectTest, APageThatLeavesFullScreenItselfIsNotTakenOutAgainByEscape) {
  std::unique_ptr<HostWindow> window = MakeWindow();
  ContentsObjectImpl* object = Make();
  object->SetOwnerWindow(window.get());
  LoadAndWait(object, "a.html");
  AnswerRequestsWith(object, content::PermissionStatus::kGranted);
  object->page()->OnEnterFullscreen(object->MainFrame(), {});
  RunTasks();
  ASSERT_TRUE(object->html_fullscreen());
  // The page leaves by its own request, which has to clear the same state that Escape checks. The
  // key pressed afterwards is therefore not used up and belongs to the page.
  object->page()->OnExitFullscreen(object->MainFrame());
  EXPECT_FALSE(object->html_fullscreen());
  EXPECT_FALSE(window->IsWindowFullscreen());
  EXPECT_EQ(Delegate(object)->PreHandleKeyboardEvent(object->page(), KeyDown(ui::VKEY_ESCAPE)),
            content::KeyboardEventProcessingResult::kNotHandled);
  object->SetOwnerWindow(nullptr);
}

TEST_F(ContentsObjectTest, KeysThePageLeavesGoToTheWindowsShortcuts) {
  struct Case {
    const char* name;
    const char* options;
    bool window;
    bool skip_if_unhandled;
    // Being used and running a command are different answers. The row whose key is marked to be
    // skipped expects true with nothing activated: the key is kept from going further, but no
    // accelerator runs for it.
    bool used;
    std::vector<std::u16string> activated;
  } cases[] = {
      {"the window's accelerator runs", "{}", true, false, true, {u"&Open"}},
      {"a key the page marked to skip runs nothing", "{}", true, true, true, {}},
      {"the page's settings keep the menu's shortcuts out",
       "{ignoreMenuShortcuts: true}",
       true,
       false,
       false,
       {}},
      {"without a window nothing uses it", "{}", false, false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The menu writes the labels of its commands into this vector through a pointer, so the vector
    // is declared first and outlives it. The window gives the menu up again before the round ends.
    std::vector<std::u16string> activated;
    testing::TestMenu menu(&activated);
    menu.AddCommand(u"&Open",
                    ui::Accelerator(static_cast<ui::KeyboardCode>('O'), ui::EF_CONTROL_DOWN));
    std::unique_ptr<HostWindow> window = MakeWindow();
    window->SetWindowMenu(&menu);
    ContentsObjectImpl* object = Make(c.options);
    if (c.window)
      object->SetOwnerWindow(window.get());
    content::NativeWebKeyboardEvent ctrl_o =
        KeyDown(static_cast<ui::KeyboardCode>('O'), content::WebInputEvent::kControlKey);
    ctrl_o.skip_if_unhandled = c.skip_if_unhandled;
    EXPECT_EQ(Delegate(object)->HandleKeyboardEvent(object->page(), ctrl_o), c.used);
    EXPECT_EQ(activated, c.activated);
    object->SetOwnerWindow(nullptr);
    window->SetWindowMenu(nullptr);
    delete object;
  }
}

TEST_F(ContentsObjectTest, AWebviewsUnusedKeysGoToItsEmbeddersWindow) {
  std::vector<std::u16string> activated;
  testing::TestMenu menu(&activated);
  menu.AddCommand(u"&Open",
                  ui::Accelerator(static_cast<ui::KeyboardCode>('O'), ui::EF_CONTROL_DOWN));
  std::unique_ptr<HostWindow> window = MakeWindow();
  window->SetWindowMenu(&menu);
  ContentsObjectImpl* embedder = Make();
  RunScript("globalThis.other = contents");
  embedder->SetOwnerWindow(window.get());
  ContentsObjectImpl* guest = Make("{type: 'webview', embedder: other}");
  // Nobody called SetOwnerWindow on the guest. The key still reaches the accelerator of the window
  // that was given to the embedder, as the activated label shows.
  EXPECT_TRUE(Delegate(guest)->HandleKeyboardEvent(
      guest->page(),
      KeyDown(static_cast<ui::KeyboardCode>('O'), content::WebInputEvent::kControlKey)));
  EXPECT_EQ(activated, std::vector<std::u16string>{u"&Open"});
  embedder->SetOwnerWindow(nullptr);
  window->SetWindowMenu(nullptr);
}

TEST_F(ContentsObjectTest, OnlyTheMainFrameAsksToActivateItsWindow) {
  struct ActivationCounter : ContentsObjectObserver {
    void OnContentsActivationRequested() override { ++requests; }
    int requests = 0;
  } counter;
  ContentsObjectImpl* object = Make();
  object->AddContentsObserver(&counter);
  LoadAndWait(object, "a.html");
  content::FrameHost* child = MakeChildFrame(object, "child");
  ASSERT_TRUE(child);
  content::RenderProcessHost* host = object->MainFrame()->GetProcess();
  // The sub-frame's request is dropped without reaching the observer; the same message with the
  // main frame's routing id is passed on. A sub-frame could otherwise bring the window to the
  // front by itself.
  host->RequestActivate(child->GetRoutingID());
  EXPECT_EQ(counter.requests, 0);
  host->RequestActivate(object->MainFrame()->GetRoutingID());
  EXPECT_EQ(counter.requests, 1);
  object->RemoveContentsObserver(&counter);
}

TEST_F(ContentsObjectTest, AControlWheelThePageLeavesAsksToZoom) {
  struct Case {
    const char* name;
    int32_t modifiers;
    float delta_y;
    bool page_prevents;
    std::vector<std::string> events;
  } cases[] = {
      {"towards the top zooms in",
       content::WebInputEvent::kControlKey,
       3,
       false,
       {"zoom-changed [\"in\"]"}},
      {"towards the bottom zooms out",
       content::WebInputEvent::kControlKey,
       -3,
       false,
       {"zoom-changed [\"out\"]"}},
      {"without the control key the page only scrolls", 0, 3, false, {}},
      {"a wheel the page prevented is the page's",
       content::WebInputEvent::kControlKey,
       3,
       true,
       {}},
  };
  ContentsObjectImpl* object = Make();
  LoadAndWait(object, "a.html");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The page gets the wheel first, and the renderer's answer decides whether it may zoom. That
    // answer comes back in a posted task, so the event is checked after RunTasks.
    renderers_.last()->set_prevent_input(c.page_prevents);
    TakeLog();
    content::WebMouseWheelEvent wheel;
    wheel.type = content::WebInputEvent::Type::kMouseWheel;
    wheel.modifiers = c.modifiers;
    wheel.delta_y = c.delta_y;
    object->page()->ForwardWheelEvent(wheel);
    RunTasks();
    EXPECT_EQ(TakeLogOf({"zoom-changed"}), c.events);
  }
}

TEST_F(ContentsObjectTest, OnlyFinalFindRepliesAreEmitted) {
  struct Case {
    const char* name;
    bool final_update;
    std::vector<std::string> expected;
  } cases[] = {
      {"an interim reply emits nothing", false, {}},
      {"a final reply emits its five entries",
       true,
       {"found-in-page "
        "[{\"requestId\":7,\"matches\":3,\"selectionArea\":{\"x\":1,\"y\":2,"
        "\"width\":30,\"height\":40},\"activeMatchOrdinal\":2,\"finalUpdate\":true}]"}},
  };
  ContentsObjectImpl* object = Make();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TakeLog();
    // The request id is 7, with 3 matches of which the second is active, and the rectangle of the
    // selection. The interim reply has the same numbers and must emit nothing.
    Delegate(object)->FindReply(object->page(), 7, 3, gfx::Rect(1, 2, 30, 40), 2, c.final_update);
    EXPECT_EQ(TakeLogOf({"found-in-page"}), c.expected);
  }
}

}  // namespace
}  // namespace brindlex

namespace brindlex {
namespace {

TEST_F(ContentsObjectTest, DeviceChooserEventsReachTheScriptWithTheirAnswer) {
  ContentsObjectImpl* object = Make();
  WriteFile("a.html", "<p>pads</p>");
  LoadAndWait(object, "a.html");
  std::vector<std::string> chosen;
  base::Value::List devices;
  devices.Append("pad");
  base::Value::Dict details;
  details.Set("deviceList", std::move(devices));
  // With no listener the call returns false, so the caller has to settle the request itself. The
  // callback is not run for it either: the list of chosen ids later holds just the pad of the
  // second call. The details are cloned because they are needed again there.
  EXPECT_FALSE(object->EmitDeviceChooserEvent(
      "select-hid-device", base::Value(details.Clone()), nullptr,
      base::BindRepeating(
          [](std::vector<std::string>* chosen, const std::string& id) { chosen->push_back(id); },
          &chosen)));
  // The listener serves two cases. With devices in the list it answers with a valid id; with an
  // empty list it passes the number 5 and records the class of the exception. In both it prevents
  // the default, so the calls return true.
  RunScript(R"(contents.on('select-hid-device', (event, details, callback) => {
    event.preventDefault();
    globalThis.seen = [details.deviceList.join(), details.frame === contents.mainFrame];
    if (details.deviceList.length === 0) {
      try { callback(5); } catch (error) { globalThis.thrown = error.constructor.name; }
    } else {
      callback('pad');
    }
  });
  contents.on('hid-device-added', (event, details) => {
    globalThis.added = [details.device.deviceId, details.frame !== null];
  });)");
  EXPECT_TRUE(object->EmitDeviceChooserEvent(
      "select-hid-device", base::Value(std::move(details)), object->page()->GetPrimaryMainFrame(),
      base::BindRepeating(
          [](std::vector<std::string>* chosen, const std::string& id) { chosen->push_back(id); },
          &chosen)));
  EXPECT_EQ(chosen, (std::vector<std::string>{"pad"}));
  EXPECT_EQ(RunScriptToString("JSON.stringify(seen)"), "[\"pad\",true]");

  // An answer that is no id throws, and still answers: as a refusal.
  chosen.clear();
  base::Value::Dict empty;
  empty.Set("deviceList", base::Value::List());
  EXPECT_TRUE(object->EmitDeviceChooserEvent(
      "select-hid-device", base::Value(std::move(empty)), nullptr,
      base::BindRepeating(
          [](std::vector<std::string>* chosen, const std::string& id) { chosen->push_back(id); },
          &chosen)));
  EXPECT_EQ(chosen, (std::vector<std::string>{""}));
  // The wrong answer has two effects: the script gets a TypeError, and the engine's callback runs
  // all the same, so the request is not left waiting.
  EXPECT_EQ(RunScriptToString("thrown"), "TypeError");

  base::Value::Dict device;
  device.Set("deviceId", "stick");
  base::Value::Dict added;
  added.Set("device", std::move(device));
  object->EmitDeviceEvent("hid-device-added", added, object->page()->GetPrimaryMainFrame());
  EXPECT_EQ(RunScriptToString("JSON.stringify(added)"), "[\"stick\",true]");
}

// The Bluetooth picker's list reaches the script as {deviceName, deviceId} entries in id order,
// again with each change; the script's choice, or a cancellation without a preventing listener,
// answers the engine once.
TEST_F(ContentsObjectTest, TheBluetoothPickerOffersItsDevicesToTheScript) {
  ContentsObjectImpl* object = Make();
  WriteFile("a.html", "<p>radios</p>");
  LoadAndWait(object, "a.html");
  std::vector<std::string> answers;
  const auto handler = base::BindRepeating(
      [](std::vector<std::string>* answers, content::BluetoothChooser::Event event,
         const std::string& id) {
        answers->push_back(
            (event == content::BluetoothChooser::Event::kSelected ? "selected " : "cancelled ") +
            id);
      },
      &answers);

  // Nobody takes the choice: the first report cancels.
  {
    // This picker lives in a block of its own so that it is gone before the second one is made for
    // the same page. There is no listener yet, so the first device already ends in a cancellation.
    BluetoothDevicePicker picker(object->page(), handler);
    picker.AddOrUpdateDevice("b", false, u"Band", false, false, 0);
    EXPECT_EQ(answers, (std::vector<std::string>{"cancelled "}));
  }

  answers.clear();
  RunScript(R"(globalThis.offers = [];
  contents.on('select-bluetooth-device', (event, devices, callback) => {
    event.preventDefault();
    offers.push(devices.map((d) => d.deviceName + '/' + d.deviceId));
    if (devices.length === 2) callback(devices[0].deviceId);
  });)");
  BluetoothDevicePicker picker(object->page(), handler);
  picker.AddOrUpdateDevice("z", false, u"Zed", false, false, 0);
  picker.AddOrUpdateDevice("z", false, u"Ignored", false, false, 0);
  picker.AddOrUpdateDevice("a", false, u"Ay", false, false, 0);
  // There are two offers for three reports: the second report of z changes nothing, neither the
  // name nor the list. Device a is sorted before z although it was reported later, so the script's
  // choice of the first entry is a.
  EXPECT_EQ(RunScriptToString("JSON.stringify(offers)"), R"([["Zed/z"],["Ay/a","Zed/z"]])");
  EXPECT_EQ(answers, (std::vector<std::string>{"selected a"}));
  // Answered: a later report or the scan's end changes nothing.
  picker.AddOrUpdateDevice("m", false, u"Em", false, false, 0);
  picker.ShowDiscoveryState(content::BluetoothChooser::DiscoveryState::kIdle);
  EXPECT_EQ(answers, (std::vector<std::string>{"selected a"}));
}

// The window-open rows of a page's delegate: the creation-override query is the listener's to
// prevent; the made page takes the pending settings once; handed over, it becomes a kind-1 object
// that a prevented event destroys; an open-URL request loads the current tab and asks for others.
TEST_F(ContentsObjectTest, NewWindowRequestsAndHandovers) {
  ContentsObjectImpl* object = Make();
  LoadAndWait(object, "a.html");
  content::PageContents* page = object->page();
  content::PageContentsDelegate* delegate = page->GetDelegate();
  TakeLog();

  content::WindowOpenRequest request;
  request.target_url = url::Url(FileUrl("b.html"));
  request.frame_name = "named";
  request.features = "width=40";
  request.disposition = ui::WindowOpenDisposition::kNewPopup;
  RunScript(
      "contents.on('create-window-override', (event, url, name) => {"
      "  if (name === 'refused') event.preventDefault(); })");
  // The return value is true when a listener has prevented the event, and the engine then leaves
  // the creation to the application. The listener tells the two requests apart by the frame name
  // alone.
  EXPECT_FALSE(delegate->IsPageContentsCreationOverridden(page, nullptr, request));
  request.frame_name = "refused";
  EXPECT_TRUE(delegate->IsPageContentsCreationOverridden(page, nullptr, request));
  request.frame_name = "named";

  // Settings kept for the next page: the first made page takes them, the second gets the
  // defaults.
  RunScript("contents._setPendingChildWebSettings({disableNewWindows: true})");
  auto first = content::PageContents::Create(content::PageContents::CreateParams(nullptr));
  auto second = content::PageContents::Create(content::PageContents::CreateParams(nullptr));
  delegate->PageContentsCreated(page, 1, 1, request, first.get());
  delegate->PageContentsCreated(page, 1, 1, request, second.get());
  ASSERT_TRUE(GetPageWebSettings(first.get()) && GetPageWebSettings(second.get()));
  EXPECT_TRUE(GetPageWebSettings(first.get())->new_windows_disabled());
  EXPECT_FALSE(GetPageWebSettings(second.get())->new_windows_disabled());

  RunScript(
      "contents.on('did-create-window', (event, child) => {"
      "  globalThis.child = child; if (globalThis.refuse) event.preventDefault(); })");
  for (const bool refuse : {false, true}) {
    SCOPED_TRACE(refuse ? "prevented" : "kept");
    RunScript(refuse ? "globalThis.refuse = true" : "globalThis.refuse = false");
    // The raw pointer is taken before the page is moved into the delegate, because it is the key
    // for finding the child object afterwards. The round that is kept hands over the first page,
    // the prevented one the second.
    content::PageContents* made = (refuse ? second : first).get();
    bool was_blocked = false;
    delegate->AddNewContents(page, std::move(refuse ? second : first), request.target_url,
                             request.disposition, gfx::Rect(1, 2, 40, 0), true, &was_blocked);
    ContentsObjectImpl* child = ContentsObjectImpl::FromPage(made);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->kind(), ContentsKind::kWindow);
    const int32_t child_id = child->id();
    RunTasks();
    // The prevented child still exists when AddNewContents returns, which is why its id can be
    // read. It goes in a posted task, so the lookup has to follow RunTasks.
    EXPECT_EQ(ContentsObjectImpl::Lookup(child_id) == nullptr, refuse);
  }
  const std::vector<std::string> handed = TakeLogOf({"did-create-window"});
  ASSERT_EQ(handed.size(), 2u);
  EXPECT_NE(handed[0].find("\"new-window\",true,1,2,40,0,\"" + FileUrl("b.html") + "\",\"named\""),
            std::string::npos)
      << handed[0];

  content::OpenURLParams open;
  open.url = url::Url(FileUrl("b.html"));
  open.disposition = ui::WindowOpenDisposition::kNewBackgroundTab;
  // Null means that no page took the URL: for a new tab the object just asks the script through
  // open-window. For the current tab, further down, the page itself loads it and is returned, and
  // no event is emitted.
  EXPECT_EQ(delegate->OpenURLFromTab(page, open), nullptr);
  const std::vector<std::string> asked = TakeLogOf({"open-window"});
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(
      asked[0].find("open-window [\"" + FileUrl("b.html") + "\",\"\",\"background-tab\",\"\","), 0u)
      << asked[0];
  // No body is null; a body is upload data holding its bytes, also those that are no UTF-8.
  EXPECT_TRUE(asked[0].ends_with(",null]")) << asked[0];
  open.post_data = "k=\xff";
  EXPECT_EQ(delegate->OpenURLFromTab(page, open), nullptr);
  const std::vector<std::string> posted = TakeLogOf({"open-window"});
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_NE(posted[0].find(R"(,[{"type":"rawData","bytes":)"), std::string::npos) << posted[0];
  // The body has three bytes: k is 107, the equals sign 61 and the last one 255. A typed array
  // becomes an object keyed by index in JSON. Converted through text, the 255 would have been
  // lost, since it is no valid UTF-8.
  EXPECT_NE(posted[0].find(R"({"0":107,"1":61,"2":255})"), std::string::npos) << posted[0];
  open.post_data.clear();
  open.disposition = ui::WindowOpenDisposition::kCurrentTab;
  EXPECT_EQ(delegate->OpenURLFromTab(page, open), page);
  RunTasks();
  EXPECT_EQ(page->GetTitle(), u"B");
  EXPECT_TRUE(TakeLogOf({"open-window"}).empty());
}

// Offscreen pages: `new WebContents({offscreen: true})` with the hidden background colour that
// the script layer passes (none when `color` is null).
class OffscreenContentsTest : public ContentsObjectTest {
 protected:
  ContentsObjectImpl* MakeOffscreen(const char* color) {
    v8::Local<v8::Object> options = RunScript("({offscreen: true})").As<v8::Object>();
    if (color) {
      // ForApi looks the key up by name in the isolate, so the code that reads the option gets the
      // same symbol when it asks with the same name. A private property does not show up in the
      // script's enumeration, so page options look the same with or without it.
      v8::Local<v8::Private> key = v8::Private::ForApi(
          isolate(), v8_helpers::StringToV8(isolate(), kOffscreenColorPrivateKey));
      EXPECT_TRUE(
          options->SetPrivate(context(), key, v8_helpers::StringToV8(isolate(), color)).FromJust());
    }
    SetGlobal("offscreenOptions", options);
    return Make("offscreenOptions");
  }

  // Runs tasks, the delayed ones too, until `done` holds or a second passed; then a few frame
  // intervals more, so that a frame too many would show.
  void RunUntil(const std::function<bool()>& done) {
    // The condition is polled in steps of 5 ms. Running out of time is not reported here; the
    // caller's own check then fails. At 240 frames a second an interval is about 4.2 ms, so the
    // extra 20 ms leave room for more than four unwanted frames.
    const base::TimeTicks deadline = base::TimeTicks::Now() + base::Seconds(1);
    while (!done() && base::TimeTicks::Now() < deadline)
      RunFor(base::Milliseconds(5));
    RunFor(base::Milliseconds(20));
  }
  void RunFor(base::TimeDelta delay) {
    // The loop really waits until the delayed quit arrives, so timers that fall due before it,
    // such as those for frames, do run. RunUntilIdle would not wait for them.
    base::RunLoop run_loop;
    base::SingleThreadTaskRunner::GetCurrentDefault()->PostDelayedTask(
        FROM_HERE, run_loop.QuitClosure(), delay);
    run_loop.Run();
    isolate()->PerformMicrotaskCheckpoint();
  }
  // The test has to create the global paints before this is called; without it the script throws.
  int32_t Paints() { return RunScript("paints.length")->Int32Value(context()).FromJust(); }
};

TEST_F(OffscreenContentsTest, TheBackgroundColourOptionDecidesTransparency) {
  struct Case {
    const char* color;
    bool transparent;
  } cases[] = {
      {nullptr, false},     {"#00000000", true},     {"#FF102030", false},
      {"#00FFFFFF", false}, {"not a colour", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.color ? c.color : "none");
    ContentsObjectImpl* object = MakeOffscreen(c.color);
    ASSERT_TRUE(object);
    EXPECT_EQ(object->kind(), ContentsKind::kOffscreen);
    EXPECT_TRUE(object->IsOffscreen());
    ASSERT_TRUE(object->OffscreenViewGet());
    // Just the colour #00000000 makes the view transparent. White with alpha 0 does not, nor does
    // a text that is no colour, and without the option the view is opaque.
    EXPECT_EQ(object->OffscreenViewGet()->transparent(), c.transparent);
    ASSERT_TRUE(object->OffscreenPageViewGet());
  }
  // Other kinds have no offscreen view: the painting members do nothing.
  ContentsObjectImpl* window = Make();
  EXPECT_FALSE(window->IsOffscreen());
  EXPECT_EQ(window->OffscreenViewGet(), nullptr);
  EXPECT_EQ(window->OffscreenPageViewGet(), nullptr);
  window->StartPainting();
  window->SetFrameRate(30);
  window->Invalidate();
  EXPECT_FALSE(window->IsPainting());
  EXPECT_EQ(window->GetFrameRate(), 0);
}

TEST_F(OffscreenContentsTest, EveryFrameIsAPaintEventWithItsRectangleAndImage) {
  ContentsObjectImpl* object = MakeOffscreen("#FF336699");
  RunScript(
      "globalThis.paints = []; contents.on('paint', (event, rect, image) =>"
      " paints.push(JSON.stringify([rect, image.getSize()])))");
  EXPECT_TRUE(object->IsPainting());
  EXPECT_EQ(object->GetFrameRate(), 60);
  // The default of 60 is read first. The higher rate shortens the wait for frames in the rest of
  // the test, and the getter must answer with what was set.
  object->SetFrameRate(240);
  EXPECT_EQ(object->GetFrameRate(), 240);
  // The view follows its owner window's content size.
  std::unique_ptr<HostWindow> window = MakeWindow();
  object->SetOwnerWindow(window.get());
  const gfx::Size size = window->GetContentAreaBounds().size();
  ASSERT_FALSE(size.IsEmpty());
  EXPECT_EQ(object->OffscreenPageViewGet()->GetOffscreenViewBounds(), gfx::Rect(size));
  // The expected text is the dirty rectangle followed by the image's size. Both are the full
  // content size of the window, so a partial frame or an image in another scale would not match.
  const std::string whole = "[{\"x\":0,\"y\":0,\"width\":" + std::to_string(size.width()) +
                            ",\"height\":" + std::to_string(size.height()) +
                            "},{\"width\":" + std::to_string(size.width()) +
                            ",\"height\":" + std::to_string(size.height()) + "}]";
  RunUntil([&] { return Paints() >= 1; });
  EXPECT_EQ(RunScriptToString("paints.splice(0).join()"), whole);

  // An invalidation asks for one whole frame.
  object->Invalidate();
  RunUntil([&] { return Paints() >= 1; });
  EXPECT_EQ(RunScriptToString("paints.splice(0).join()"), whole);

  // Stopped: no frames, whatever is asked.
  object->StopPainting();
  EXPECT_FALSE(object->IsPainting());
  // An invalidation while painting is stopped must not produce a frame, neither now nor as a
  // remainder later: after StartPainting exactly one frame comes, not two.
  object->Invalidate();
  RunFor(base::Milliseconds(30));
  EXPECT_EQ(Paints(), 0);
  object->StartPainting();
  RunUntil([&] { return Paints() >= 1; });
  EXPECT_EQ(Paints(), 1);

  // A new document is a new frame, unasked.
  RunFor(base::Milliseconds(20));
  // The pause lets frames still under way arrive, and the list is then emptied. What is counted
  // next can therefore be put down to the new document.
  RunScript("paints.length = 0");
  LoadAndWait(object, "b.html");
  RunUntil([&] { return Paints() >= 1; });
  EXPECT_EQ(RunScriptToString("paints.splice(0).join()"), whole);

  // Without an owner window the view has no size, and nothing to paint.
  object->SetOwnerWindow(nullptr);
  EXPECT_TRUE(object->OffscreenPageViewGet()->GetOffscreenViewBounds().IsEmpty());
}

TEST_F(OffscreenContentsTest, PointerInputGoesThroughTheOffscreenViewAndKeysToTheWidget) {
  struct Observer : content::WidgetInputObserver {
    void OnInputEvent(const content::WebInputEvent& event) override { ++count; }
    int count = 0;
  };
  struct Case {
    const char* name;
    bool offscreen;
    const char* event;
    int widget_events;
    size_t mouse, wheel, keys;
  } cases[] = {
      {"offscreen mouse", true, "{type: 'mouseDown', x: 5, y: 6, clickCount: 1}", 1, 1, 0, 0},
      {"offscreen wheel", true, "{type: 'mouseWheel', x: 5, y: 6, deltaY: -120}", 1, 0, 1, 0},
      {"offscreen key", true, "{type: 'keyDown', keyCode: 'A'}", 1, 0, 0, 1},
      {"window mouse", false, "{type: 'mouseUp', x: 5, y: 6}", 1, 1, 0, 0},
      // A scroll that begins and ends: the page moves once.
      {"window wheel", false, "{type: 'mouseWheel', x: 5, y: 6, deltaY: -120}", 2, 0, 1, 0},
      {"window key", false, "{type: 'keyUp', keyCode: 'A'}", 1, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContentsObjectImpl* object = c.offscreen ? MakeOffscreen(nullptr) : Make();
    LoadAndWait(object, "a.html");
    content::TestRenderer* renderer = renderers_.last();
    ASSERT_TRUE(renderer);
    const content::TestRenderer::Received& received = renderer->received();
    // The counts are taken before the event and compared as differences, so that input the
    // renderer got earlier does not matter.
    const size_t mouse_before = received.mouse_events.size();
    const size_t wheel_before = received.wheel_deltas_y.size();
    const size_t keys_before = received.keyboard_events.size();
    Observer observer;
    object->page()->GetMainWidgetHost()->AddInputEventObserver(&observer);
    // Script builds the event, as an application would. Mouse and wheel input for an offscreen
    // page takes the way through its view and still reaches the widget's observer; keys go to the
    // widget for both kinds.
    EXPECT_TRUE(object->SendInputEvent(isolate(), RunScript(std::string("(") + c.event + ")")));
    RunTasks();
    EXPECT_EQ(observer.count, c.widget_events);
    EXPECT_EQ(received.mouse_events.size() - mouse_before, c.mouse);
    EXPECT_EQ(received.wheel_deltas_y.size() - wheel_before, c.wheel);
    EXPECT_EQ(received.keyboard_events.size() - keys_before, c.keys);
    object->page()->GetMainWidgetHost()->RemoveInputEventObserver(&observer);
  }
  ContentsObjectImpl* object = Make();
  // An unknown type and an event without a type are both refused by the return value alone; no
  // exception is thrown, or the script helper would have reported it.
  EXPECT_FALSE(object->SendInputEvent(isolate(), RunScript("({type: 'gestureTap'})")));
  EXPECT_FALSE(object->SendInputEvent(isolate(), RunScript("({x: 1})")));
}

TEST_F(OffscreenContentsTest, AnOffscreenPageAnswersWithItsOwnerWindowsHandle) {
  // The object is asked through its delegate interface. The page is passed separately, so that the
  // lambda can also ask one object about another's page.
  auto handle_for = [](ContentsObjectImpl* object, content::PageContents* page) {
    content::PageContentsDelegate* delegate = object;
    return delegate->GetNativeWindowHandle(page);
  };
  ContentsObjectImpl* offscreen = MakeOffscreen(nullptr);
  ContentsObjectImpl* shown = Make();
  std::unique_ptr<HostWindow> window = MakeWindow();
  EXPECT_EQ(handle_for(offscreen, offscreen->page()), nullptr);
  offscreen->SetOwnerWindow(window.get());
  shown->SetOwnerWindow(window.get());
  EXPECT_EQ(handle_for(offscreen, offscreen->page()), window->GetWindowHandle());
  // The answer depends on both sides: the object must be offscreen and the page must be its own.
  // The shown window page gets null although it has the same owner window.
  EXPECT_EQ(handle_for(offscreen, shown->page()), nullptr);
  EXPECT_EQ(handle_for(shown, shown->page()), nullptr);
  // A window that goes leaves the view without one.
  window.reset();
  // The window was deleted without SetOwnerWindow(nullptr). The view has to learn of it by itself
  // and drop its pointer, or the next request for the handle would read a deleted window.
  EXPECT_EQ(handle_for(offscreen, offscreen->page()), nullptr);
  EXPECT_EQ(offscreen->OffscreenViewGet()->host_window(), nullptr);
}

TEST_F(OffscreenContentsTest, AnOffscreenGuestFollowsItsEmbeddersPaintingAndFrameRate) {
  ContentsObjectImpl* embedder = MakeOffscreen(nullptr);
  LoadAndWait(embedder, "a.html");
  // The guest is made by script and stored as other, so contents goes on naming the embedder,
  // which the option refers to.
  RunScript("globalThis.other = new WebContents({type: 'webview', embedder: contents})");
  ContentsObjectImpl* guest =
      WrappedNativeObjectFromWrapper<ContentsObjectImpl>(isolate(), RunScript("globalThis.other"));
  ASSERT_TRUE(guest);
  // Painted offscreen, opaque, though not offscreen itself.
  EXPECT_FALSE(guest->IsOffscreen());
  ASSERT_TRUE(guest->page()->create_params().offscreen);
  // The cast holds because the ASSERT above has confirmed that the page was made for offscreen
  // use, although the object's own kind is not offscreen.
  auto* guest_view = static_cast<OffscreenContentsView*>(guest->page()->GetView());
  EXPECT_FALSE(guest_view->transparent());
  OffscreenHostView* guest_host_view = guest_view->GetPageView();

  // Attached into the embedder's frame, it follows the embedder.
  EXPECT_EQ(guest_host_view->parent(), nullptr);
  guest->AttachToFrame(embedder->page(), embedder->page()->GetPrimaryMainFrame()->GetRoutingID());
  ASSERT_TRUE(guest->attached());
  // The attachment makes the embedder's view the parent of the guest's. Through this link the
  // frame rate and the stopping and starting reach the guest, without a call on the guest itself.
  EXPECT_EQ(guest_host_view->parent(), embedder->OffscreenPageViewGet());
  embedder->SetFrameRate(24);
  embedder->StopPainting();
  EXPECT_EQ(guest_host_view->frame_rate(), 24);
  EXPECT_FALSE(guest_host_view->painting());
  embedder->StartPainting();
  EXPECT_TRUE(guest_host_view->painting());
}

}  // namespace
}  // namespace brindlex
