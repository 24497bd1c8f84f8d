/*
 * Checks the exit clean-up list and the tracked ids first from native code alone, then through
 * script. Objects made with a bare new are registered by their ExitCleanupObject base, so
 * DestroyExitCleanupObjects() deletes whatever a test leaves alive. That list is shared by the
 * whole process, so both fixtures empty it in TearDown and the native one starts by asserting that
 * it is empty. The script part binds a tracked class to a wrapper and follows what each side sees
 * once the native object is gone.
 */
#include "src/bindings/tracked_script_object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/supports_user_data.h"
#include "engine/v8/arguments.h"
#include "engine/v8/testing/v8_test_environment.h"
#include "src/bindings/exit_cleanup_object.h"
#include "src/bindings/object_template_builder.h"
#include "src/bindings/wrapped_native_object.h"
#include "src/bindings/wrapper_binding.h"
#include "src/bindings/wrapper_helpers.h"

namespace brindlex {
namespace {

// Records the order in which objects are destroyed.
class Recorded : public ExitCleanupObject {
 public:
  Recorded(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
  ~Recorded() override {
    log_->push_back(name_);
    // Runs after the name is logged, so an outer object precedes the one it deletes. Deleting null
    // does nothing, which covers objects without a partner.
    delete also_delete_;
  }

  // Another registered object that this one deletes from its destructor.
  void set_also_delete(ExitCleanupObject* other) { also_delete_ = other; }

 private:
  const std::string name_;
  std::vector<std::string>* const log_;
  ExitCleanupObject* also_delete_ = nullptr;
};

class ExitCleanupTest : public ::testing::Test {
 protected:
  // A leftover from elsewhere would shift the absolute counts that the tests expect.
  void SetUp() override { ASSERT_EQ(GetExitCleanupObjectCountForTesting(), 0u); }
  void TearDown() override { DestroyExitCleanupObjects(); }

  // A fixture member rather than a local of the test body, so destructors run by TearDown can
  // still append to it.
  std::vector<std::string> log_;
};

TEST_F(ExitCleanupTest, DestroysNewestFirst) {
  new Recorded("first", &log_);
  new Recorded("second", &log_);
  new Recorded("third", &log_);
  EXPECT_EQ(GetExitCleanupObjectCountForTesting(), 3u);
  DestroyExitCleanupObjects();
  EXPECT_EQ(log_, (std::vector<std::string>{"third", "second", "first"}));
  EXPECT_EQ(GetExitCleanupObjectCountForTesting(), 0u);
}

TEST_F(ExitCleanupTest, ObjectsDestroyedEarlierLeaveTheList) {
  new Recorded("first", &log_);
  delete new Recorded("gone", &log_);
  new Recorded("third", &log_);
  // Drops the "gone" entry written by the explicit delete, leaving the log to the clean-up alone.
  log_.clear();
  DestroyExitCleanupObjects();
  EXPECT_EQ(log_, (std::vector<std::string>{"third", "first"}));
}

// Clean-up starts with "third", whose destructor deletes "first" in the middle of the pass. The
// pass must then go on to "second" and not meet "first" again: a walk over a list copied
// beforehand would delete it twice.
TEST_F(ExitCleanupTest, DestructorThatDeletesAnotherRegisteredObject) {
  auto* first = new Recorded("first", &log_);
  new Recorded("second", &log_);
  auto* third = new Recorded("third", &log_);
  third->set_also_delete(first);
  DestroyExitCleanupObjects();
  EXPECT_EQ(log_, (std::vector<std::string>{"third", "first", "second"}));
}

class Tracked : public TrackedScriptObject {
 public:
  explicit Tracked(bool* deleted) : deleted_(deleted) {}
  ~Tracked() override { *deleted_ = true; }

 private:
  bool* const deleted_;
};

class Page : public base::SupportsUserData {};

TEST_F(ExitCleanupTest, TrackedObjectsAreFoundUntilTheyAreDestroyed) {
  TrackedScriptObjectMap<Tracked> map;
  bool first_deleted = false;
  bool second_deleted = false;
  auto* first = new Tracked(&first_deleted);
  auto* second = new Tracked(&second_deleted);
  EXPECT_EQ(first->id(), TrackedScriptObject::kNoId);
  EXPECT_EQ(map.Add(first), 1);
  EXPECT_EQ(map.Add(second), 2);
  EXPECT_EQ(map.Find(1), first);
  EXPECT_EQ(map.Find(2), second);
  EXPECT_EQ(map.Find(3), nullptr);
  EXPECT_EQ(map.GetAll(), (std::vector<Tracked*>{first, second}));

  delete first;
  // The entry for id 1 is still in the map, since pruning waits for 16 entries; Find and GetAll
  // skip it because its weak pointer now reads null.
  EXPECT_EQ(map.Find(1), nullptr);
  EXPECT_EQ(map.GetAll(), (std::vector<Tracked*>{second}));
  // Ids are not reused.
  bool third_deleted = false;
  // The counter stood at 2 and never goes back, so the freed id 1 stays unused and the new object
  // gets 3.
  EXPECT_EQ(map.Add(new Tracked(&third_deleted)), 3);

  DestroyExitCleanupObjects();
  EXPECT_TRUE(second_deleted && third_deleted);
  EXPECT_EQ(map.Find(2), nullptr);
  EXPECT_TRUE(map.GetAll().empty());
}

TEST_F(ExitCleanupTest, DestroyClosureDeletesOnceAndIsHarmlessLate) {
  bool deleted = false;
  auto* tracked = new Tracked(&deleted);
  base::OnceClosure destroy = tracked->GetDestroyClosure();
  // Each closure holds its own weak pointer to the same object, so running the first turns the
  // second into a no-op instead of a double delete.
  base::OnceClosure late = tracked->GetDestroyClosure();
  std::move(destroy).Run();
  EXPECT_TRUE(deleted);
  EXPECT_EQ(GetExitCleanupObjectCountForTesting(), 0u);
  std::move(late).Run();  // The object is gone: nothing happens.
}

TEST_F(ExitCleanupTest, IdsTravelWithTheNativeCounterpart) {
  TrackedScriptObjectMap<Tracked> map;
  bool deleted = false;
  auto* tracked = new Tracked(&deleted);
  map.Add(tracked);
  map.Add(new Tracked(&deleted));  // Id 2, so that the ids below differ.

  Page page;
  EXPECT_EQ(TrackedScriptObject::IdOf(nullptr), TrackedScriptObject::kNoId);
  EXPECT_EQ(TrackedScriptObject::IdOf(&page), TrackedScriptObject::kNoId);
  tracked->AttachIdTo(&page);
  EXPECT_EQ(TrackedScriptObject::IdOf(&page), 1);
  // Ids are stored under one key for every tracked class, so this replaces the 1 stored above.
  map.Find(2)->AttachIdTo(&page);
  EXPECT_EQ(TrackedScriptObject::IdOf(&page), 2);
}

// A tracked class that scripts see: its id is given when it is bound.
class Window : public TrackedScriptObject, public WrappedNativeObject {
 public:
  static constexpr v8_helpers::WrapperInfo kWrapperInfo = {"Window"};

  // One map for the whole process, so numbering continues from whatever was bound earlier; tests
  // can rely on the distance between two ids but not on their values.
  static TrackedScriptObjectMap<Window>& windows() {
    static TrackedScriptObjectMap<Window> map;
    return map;
  }
  static v8::Local<v8::FunctionTemplate> GetClassTemplate(v8::Isolate* isolate) {
    return GetOrCreateClassTemplate(isolate, &kWrapperInfo, &Construct, &Build);
  }

  // Add() checks that the object has no id yet, so an object may be bound just once.
  void BindToWrapper(v8::Isolate* isolate, v8::Local<v8::Object> wrapper) override {
    windows().Add(this);
    WrappedNativeObject::BindToWrapper(isolate, wrapper);
  }

 private:
  static void Construct(const v8::FunctionCallbackInfo<v8::Value>& info) {
    v8_helpers::Arguments args(info);
    ArgumentToCallback(new Window(), &args);
  }
  static void Build(v8::Isolate* isolate, v8::Local<v8::FunctionTemplate> class_template) {
    ScriptObjectTemplateBuilder(isolate, class_template->PrototypeTemplate(),
                                kWrapperInfo.type_name)
        .SetProperty("id", [](Window* window) { return window->id(); });
    InstallDestroyableMethods(isolate, class_template);
  }
};

class TrackedWrapperTest : public v8_helpers::testing::V8Test {
 protected:
  void SetUp() override {
    V8Test::SetUp();
    SetGlobal("Window",
              Window::GetClassTemplate(isolate())->GetFunction(context()).ToLocalChecked());
  }
  void TearDown() override {
    // Must come before the base TearDown: destroying a Window empties its wrapper, which needs the
    // isolate.
    DestroyExitCleanupObjects();
    V8Test::TearDown();
  }
};

TEST_F(TrackedWrapperTest, ExitCleanupEmptiesTheWrappersOfLiveObjects) {
  // Global variables keep both wrappers reachable, so garbage collection cannot take the objects
  // away during the test.
  RunScript("var a = new Window(); var b = new Window();");
  const int32_t a_id = RunScript("a.id")->Int32Value(context()).FromJust();
  const int32_t b_id = RunScript("b.id")->Int32Value(context()).FromJust();
  EXPECT_EQ(b_id, a_id + 1);
  ASSERT_TRUE(Window::windows().Find(a_id));
  EXPECT_EQ(Window::windows().Find(a_id)->GetWrapper(), RunScript("a"));

  RunScript("b.destroy()");
  EXPECT_EQ(Window::windows().Find(b_id), nullptr);
  // Destroying b from script also took it off the clean-up list; a is the one left.
  EXPECT_EQ(GetExitCleanupObjectCountForTesting(), 1u);

  DestroyExitCleanupObjects();
  EXPECT_EQ(Window::windows().Find(a_id), nullptr);
  // The script object outlives its native half: isDestroyed() still answers on the emptied
  // wrapper, while the id getter needs a live Window and throws.
  EXPECT_EQ(RunScriptToString("a.isDestroyed()"), "true");
  EXPECT_NE(RunScriptExpectingException("a.id").find("TypeError"), std::string::npos);
}

}  // namespace
}  // namespace brindlex
