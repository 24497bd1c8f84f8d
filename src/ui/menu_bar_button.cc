/*
 * Everything derived from the label and background is worked out once, in the constructor: shown
 * text, mnemonic, underline extent and ink drop colour. OnPaint draws just the underline, centring
 * the stored extent in the view's current bounds. Widths count one fixed cell per UTF-16 unit.
 */
#include "src/ui/menu_bar_button.h"

namespace brindlex {

namespace {

// The label shown (markers removed), the mnemonic and where it sits in the shown text.
struct ParsedLabel {
  std::u16string text;
  char16_t mnemonic = 0;
  size_t mnemonic_position = 0;
};

// The first marked character becomes the mnemonic; later markers vanish while their characters
// stay, and a lone ampersand at the end is dropped. "A&&B&x" gives the text "A&Bx", mnemonic X,
// position 3.
ParsedLabel ParseLabel(const std::u16string& label) {
  ParsedLabel parsed;
  for (size_t i = 0; i < label.size(); ++i) {
    char16_t c = label[i];
    if (c == u'&' && i + 1 < label.size()) {
      char16_t next = label[++i];
      if (next != u'&' && parsed.mnemonic == 0) {
        parsed.mnemonic = next >= u'a' && next <= u'z' ? next - u'a' + u'A' : next;
        // Read before the character is appended, so it is that character's own index.
        parsed.mnemonic_position = parsed.text.size();
      }
      parsed.text.push_back(next);
      continue;
    }
    if (c != u'&')
      parsed.text.push_back(c);
  }
  return parsed;
}

uint32_t Blend(uint32_t from, uint32_t to, uint32_t alpha) {
  auto channel = [&](int shift) {
    uint32_t a = (from >> shift) & 0xFF;
    uint32_t b = (to >> shift) & 0xFF;
    return ((a * (255 - alpha) + b * alpha) / 255) << shift;
  };
  return 0xFF000000u | channel(16) | channel(8) | channel(0);
}

// Black on light backgrounds, white on dark ones.
uint32_t MaximumContrast(uint32_t color) {
  uint32_t luma =
      (((color >> 16) & 0xFF) * 299 + ((color >> 8) & 0xFF) * 587 + (color & 0xFF) * 114) / 1000;
  return luma > 127 ? 0xFF000000u : 0xFFFFFFFFu;
}

constexpr uint32_t kInkDropAlpha = 0x81;

}  // namespace

MenuBarButton::MenuBarButton(PressedCallback pressed,
                             const std::u16string& label,
                             uint32_t background_color)
    : pressed_(std::move(pressed)), background_color_(background_color) {
  ParsedLabel parsed = ParseLabel(label);
  text_ = parsed.text;
  accelerator_ = parsed.mnemonic;
  // Without a mnemonic both underline ends stay 0, which OnPaint takes as nothing to draw.
  if (accelerator_) {
    underline_start_ = static_cast<int32_t>(parsed.mnemonic_position) * kCharacterWidth;
    underline_end_ = underline_start_ + kCharacterWidth;
    text_width_ = static_cast<int32_t>(text_.size()) * kCharacterWidth;
    text_height_ = kTextHeight;
  }
  // A white background has luma 255, so black is blended in: each channel becomes 255 * 126 / 255
  // = 126, giving 0xFF7E7E7E.
  ink_drop_color_ = Blend(background_color_, MaximumContrast(background_color_), kInkDropAlpha);
  SetFocusBehavior(FocusBehavior::kAccessibleOnly);
}

MenuBarButton::~MenuBarButton() = default;

void MenuBarButton::Activate(const ui::Event* event) {
  if (pressed_)
    pressed_.Run(event);
}

void MenuBarButton::SetUnderlineVisible(bool visible) {
  if (visible == underline_visible_)
    return;
  underline_visible_ = visible;
  SchedulePaint();
}

gfx::Size MenuBarButton::GetPreferredSize() const {
  return gfx::Size(static_cast<int32_t>(text_.size()) * kCharacterWidth + 2 * kCharacterWidth,
                   kTextHeight + 5);
}

void MenuBarButton::OnPaint(views::Canvas* canvas) {
  if (!underline_visible_ || underline_start_ == underline_end_)
    return;
  // "&File" at its preferred 42 by 20 has offset (42 - 28) / 2 = 7 and y = 35 / 2 - 2 = 15, so the
  // line runs from x 7 to 14.
  int32_t offset = (width() - text_width_) / 2;
  int32_t y = (height() + text_height_) / 2 - 2;
  canvas->DrawLine(gfx::Point(underline_start_ + offset, y), gfx::Point(underline_end_ + offset, y),
                   underline_color_);
}

}  // namespace brindlex
