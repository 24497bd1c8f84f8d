/*
 * Checks closing and destroying over the whole list, double listing and the notices to observers,
 * using a window that writes each close into a trace. The list is one per process and shared by
 * these tests, so each test must let its windows go and remove its observer before it ends, or the
 * next would start with leftovers.
 */
#include "src/browser/open_window_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace brindlex {
namespace {

using Trace = std::vector<std::string>;

// A window that, when it closes, may take another window with it (as a parent takes its child).
class Window : public OpenWindow {
 public:
  Window(std::string name, Trace* trace) : name_(std::move(name)), trace_(trace) {
    AddOpenWindow(this);
  }
  // After Close this finds nothing to erase, and neither does the base destructor that follows, so
  // a window's removal is announced only once.
  ~Window() override { RemoveOpenWindow(this); }

  void CloseWindow() override { Close("close"); }
  void DestroyWindow() override { Close("destroy"); }
  bool IsWindowClosed() const override { return closed_; }
  bool IsWindowVisible() const override { return true; }
  void FocusWindow(bool focus) override {}

  void set_takes_along(std::unique_ptr<Window>* other) { takes_along_ = other; }
  // Closing has begun: the window is still listed.
  void MarkClosed() { closed_ = true; }

 private:
  void Close(const char* how) {
    trace_->push_back(std::string(how) + " " + name_);
    closed_ = true;
    // The other window goes while this one is still listed, so its removal cannot empty the list
    // and announce "all closed" too early.
    if (takes_along_)
      takes_along_->reset();
    RemoveOpenWindow(this);
  }

  const std::string name_;
  Trace* const trace_;
  bool closed_ = false;
  std::unique_ptr<Window>* takes_along_ = nullptr;
};

class RecordingListObserver : public OpenWindowObserver {
 public:
  explicit RecordingListObserver(Trace* trace) : trace_(trace) {}
  void OnWindowCloseCancelled(OpenWindow* window) override { trace_->push_back("cancelled"); }
  void OnAllWindowsClosed() override { trace_->push_back("all closed"); }

 private:
  Trace* const trace_;
};

TEST(OpenWindowListTest, WindowsThatGoAwayMeanwhileAreSkipped) {
  for (const bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroy" : "close");
    Trace trace;
    RecordingListObserver observer(&trace);
    AddOpenWindowObserver(&observer);
    auto parent = std::make_unique<Window>("parent", &trace);
    auto child = std::make_unique<Window>("child", &trace);
    auto other = std::make_unique<Window>("other", &trace);
    parent->set_takes_along(&child);
    EXPECT_EQ(GetOpenWindows().size(), 3u);

    // Weak references to parent, child and other are taken first. Closing parent destroys child,
    // so child's reference is null and it is skipped; other then empties the list, which gives the
    // single "all closed".
    destroy ? DestroyEveryWindow() : CloseEveryWindow();
    const std::string how = destroy ? "destroy " : "close ";
    EXPECT_EQ(trace, (Trace{how + "parent", how + "other", "all closed"}));
    EXPECT_TRUE(IsOpenWindowRegistryEmpty());
    RemoveOpenWindowObserver(&observer);
  }
}

TEST(OpenWindowListTest, AWindowAddedTwiceIsListedTwiceAndLeavesAtOnce) {
  Trace trace;
  RecordingListObserver observer(&trace);
  AddOpenWindowObserver(&observer);
  {
    Window window("w", &trace);
    AddOpenWindow(&window);
    EXPECT_EQ(GetOpenWindows(), (std::vector<OpenWindow*>{&window, &window}));
    ReportWindowCloseCancelled(&window);
  }
  // One erase in the window's destructor took out both entries, so "all closed" was traced once.
  EXPECT_TRUE(IsOpenWindowRegistryEmpty());
  // A window that is not listed tells nobody of its removal.
  Window* never_added = nullptr;
  RemoveOpenWindow(never_added);
  EXPECT_EQ(trace, (Trace{"cancelled", "all closed"}));
  RemoveOpenWindowObserver(&observer);
}

TEST(OpenWindowListTest, WindowsMarkedClosedAreNeitherClosedNorDestroyedAgain) {
  for (const bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroy" : "close");
    Trace trace;
    Window closing("closing", &trace);
    Window open("open", &trace);
    closing.MarkClosed();
    // The marked window is still listed, so only its closed flag keeps the walk from calling it.
    destroy ? DestroyEveryWindow() : CloseEveryWindow();
    const std::string how = destroy ? "destroy " : "close ";
    EXPECT_EQ(trace, (Trace{how + "open"}));
  }
}

}  // namespace
}  // namespace brindlex
