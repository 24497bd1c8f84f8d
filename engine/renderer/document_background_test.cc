/*
 * Checks the background colour rules on documents parsed from real markup, and the inline style
 * scanner on bare text. ColorOf takes each table row through the HTML parser into a fresh
 * NodeTree, so no row sees another's nodes. The expected values are ARGB.
 */
#include "engine/renderer/document_background.h"

#include <string>

#include "engine/renderer/html_document.h"
#include "gtest/gtest.h"

namespace renderer {
namespace {

// Alpha 0 and unlike the white default, so a row can show that the caller's base came back and not
// a constant.
constexpr uint32_t kTransparentBase = 0x00000000u;

uint32_t ColorOf(const std::string& html, uint32_t base = kDefaultBaseBackgroundColor) {
  NodeTree tree;
  tree.AppendParsedDocument(*ParseHtmlDocument(html));
  return DocumentBackgroundColor(tree, base);
}

// In the half-transparent row 0.5 becomes alpha 0x80, and both the upper-case property name and
// the !important are accepted.
TEST(DocumentBackgroundTest, TheRootThenTheBodyThenTheBaseGiveTheColour) {
  struct Case {
    const char* html;
    uint32_t base;
    uint32_t expected;
  } cases[] = {
      {"<p>plain", kDefaultBaseBackgroundColor, 0xFFFFFFFFu},
      {"<p>plain", kTransparentBase, 0x00000000u},
      {"<html style='background-color: red'><body style='background-color: blue'>",
       kTransparentBase, 0xFFFF0000u},
      // A transparent root shows its body's colour.
      {"<html style='background-color: transparent'><body style='background-color: #00f'>",
       kDefaultBaseBackgroundColor, 0xFF0000FFu},
      {"<body bgcolor='#102030'>", kDefaultBaseBackgroundColor, 0xFF102030u},
      // The inline style is above the presentational attribute, even when it hides the colour.
      {"<body bgcolor=red style='background-color: rgb(0, 128, 0)'>", kTransparentBase,
       0xFF008000u},
      {"<body bgcolor=red style='background-color: rgba(0, 0, 0, 0)'>", kTransparentBase,
       0x00000000u},
      {"<body style='color: red; BACKGROUND-COLOR: rgba(255, 0, 0, 0.5) !important'>",
       kDefaultBaseBackgroundColor, 0x80FF0000u},
      // What is not a colour is left unset.
      {"<body bgcolor='not a colour' style='background-color: 12px'>", kTransparentBase,
       0x00000000u},
      // bgcolor is the body's alone.
      {"<html bgcolor=red><body>", kDefaultBaseBackgroundColor, 0xFFFFFFFFu},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ColorOf(c.html, c.base), c.expected) << c.html;
}

// Spaces around the value go, the background shorthand is not read as background-color, and empty
// declarations or one without a colon are skipped.
TEST(DocumentBackgroundTest, AnInlineStyleGivesItsLastBackgroundColor) {
  EXPECT_EQ(InlineBackgroundColor("background-color: red; background-color:  blue ;"), "blue");
  EXPECT_EQ(InlineBackgroundColor("background: red; color: blue"), std::nullopt);
  EXPECT_EQ(InlineBackgroundColor(";;background-color"), std::nullopt);
}

}  // namespace
}  // namespace renderer
