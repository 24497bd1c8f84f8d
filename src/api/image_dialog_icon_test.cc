// A message box's icon as scripts give it: the image module's reader in the dialog converter.
#include <gtest/gtest.h>

#include "engine/ui/testing/test_bitmaps.h"
#include "engine/v8/testing/v8_test_environment.h"
#include "src/api/image_converter.h"
#include "src/browser/dialog_settings_converter.h"

namespace brindlex {
namespace {

// Installs ScriptToImage as the dialog converter's icon reader once the base fixture is up, and
// clears it before the base is torn down, so the setting does not carry over into a later test.
class DialogIconTest : public v8_helpers::testing::V8Test {
 protected:
  void SetUp() override {
    V8Test::SetUp();
    // What the image module's registration installs.
    SetDialogIconReader(&ScriptToImage);
  }
  void TearDown() override {
    SetDialogIconReader(nullptr);
    V8Test::TearDown();
  }
};

TEST_F(DialogIconTest, AnImageObjectIsTheIconAndAnythingElseIsNone) {
  v8::HandleScope scope(isolate());
  SetGlobal("image", ImageToScript(isolate(), gfx::MultiScaleImage::CreateFrom1xBitmap(
                                                  gfx::testing::SolidBitmap(4, 4, 0xFF000000))));
  MessageBoxSettings with_image;
  ASSERT_TRUE(ScriptToMessageBoxSettings(isolate(), RunScript("({icon: image})"), &with_image));
  ASSERT_FALSE(with_image.icon.IsEmpty());
  // The width matches the 4 × 4 picture made above, so the icon came from the script's image
  // object.
  EXPECT_EQ(with_image.icon.AsBitmap().width(), 4);

  // An unusable icon is not a conversion error: the settings still convert, with the icon left
  // empty.
  for (const char* options :
       {"({icon: 5})", "({icon: '/no/such/image.png'})", "({icon: {}})", "({})"}) {
    SCOPED_TRACE(options);
    MessageBoxSettings settings;
    ASSERT_TRUE(ScriptToMessageBoxSettings(isolate(), RunScript(options), &settings));
    EXPECT_TRUE(settings.icon.IsEmpty());
  }
}

}  // namespace
}  // namespace brindlex
