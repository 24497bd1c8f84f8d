// MenuBarButton: one top-level item of a window's menu bar: the item's label without its
// mnemonic marker, the mnemonic's underline drawn while Alt is held, and a press callback.
//
// Labels mark their mnemonic with an ampersand before the character ("&File"); "&&" stands for
// an ampersand. The mnemonic is kept upper-cased for a to z.
//
// Ownership: owned by its menu bar. Threading: UI thread.
#ifndef SRC_UI_MENU_BAR_BUTTON_H_
#define SRC_UI_MENU_BAR_BUTTON_H_

#include <cstdint>
#include <string>

#include "engine/base/callback.h"
#include "engine/ui/events.h"
#include "engine/ui/view.h"

namespace brindlex {

class MenuBarButton : public views::View {
 public:
  static constexpr char kClassName[] = "MenuBarButton";
  static constexpr int kAccessibleRole = 137;
  // The default font's cell, which the model measures text with.
  static constexpr int32_t kCharacterWidth = 7;
  static constexpr int32_t kTextHeight = 15;

  using PressedCallback = base::RepeatingCallback<void(const ui::Event* event)>;

  MenuBarButton(PressedCallback pressed, const std::u16string& label, uint32_t background_color);
  MenuBarButton(const MenuBarButton&) = delete;
  MenuBarButton& operator=(const MenuBarButton&) = delete;
  ~MenuBarButton() override;

  // As a press: `event` null means no event.
  void Activate(const ui::Event* event);

  const std::u16string& text() const { return text_; }
  char16_t accelerator() const { return accelerator_; }
  void SetUnderlineVisible(bool visible);
  bool underline_visible() const { return underline_visible_; }
  void SetUnderlineColor(uint32_t color) { underline_color_ = color; }
  uint32_t underline_color() const { return underline_color_; }
  int32_t underline_start() const { return underline_start_; }
  int32_t underline_end() const { return underline_end_; }
  // The ink drop's colour: the background blended towards the most contrasting colour.
  uint32_t ink_drop_color() const { return ink_drop_color_; }

  // views::View:
  gfx::Size GetPreferredSize() const override;
  int GetAccessibleRole() const override { return kAccessibleRole; }
  const char* GetClassName() const override { return kClassName; }

 protected:
  void OnPaint(views::Canvas* canvas) override;

 private:
  PressedCallback pressed_;
  std::u16string text_;
  char16_t accelerator_ = 0;
  bool underline_visible_ = false;
  int32_t underline_start_ = 0;
  int32_t underline_end_ = 0;
  int32_t text_width_ = 0;
  int32_t text_height_ = 0;
  uint32_t underline_color_ = 0xFF000000;
  uint32_t background_color_;
  uint32_t ink_drop_color_ = 0;
};

}  // namespace brindlex

#endif  // SRC_UI_MENU_BAR_BUTTON_H_
