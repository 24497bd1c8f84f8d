// The script-visible names and texts of the image module and class (docs/api/image.md).
#ifndef SRC_API_IMAGE_NAMES_H_
#define SRC_API_IMAGE_NAMES_H_

#include <string_view>

namespace brindlex {

// The key of the module's factory dictionary (the module is kImageModuleName).
inline constexpr std::string_view kImageFactoriesKey = "imageModule";
// The assertion fixes the length of the text at compile time: an edit that adds or drops a letter
// of "imageModule" stops the build, while a misspelling of the same length still compiles.
static_assert(kImageFactoriesKey.size() == 11);

// The factories, in the order they are bound.
inline constexpr std::string_view kCreateBlankFunction = "createBlank";
// Scripts reach the factories by these exact, case-sensitive texts, so changing one breaks the
// scripts that call it even though the C++ still builds.
inline constexpr std::string_view kCreateFromFileFunction = "createFromFile";
inline constexpr std::string_view kCreateFromPixelsFunction = "createFromPixels";
inline constexpr std::string_view kDecodeFromBufferFunction = "decodeFromBuffer";
inline constexpr std::string_view kCreateFromDataUrlFunction = "createFromDataUrl";
inline constexpr std::string_view kCreateFromSystemNameFunction = "createFromSystemName";
inline constexpr std::string_view kCreateThumbnailFromFileFunction = "createThumbnailFromFile";
static_assert(kCreateBlankFunction.size() == 11);
static_assert(kCreateFromFileFunction.size() == 14);
// This name and the next both have 16 characters, so the length checks cannot tell if the two
// texts are swapped.
static_assert(kCreateFromPixelsFunction.size() == 16);
static_assert(kDecodeFromBufferFunction.size() == 16);
static_assert(kCreateFromDataUrlFunction.size() == 17);
static_assert(kCreateFromSystemNameFunction.size() == 20);
static_assert(kCreateThumbnailFromFileFunction.size() == 23);

// The class's methods and property, in the order they are registered.
inline constexpr std::string_view kImageToPngMethod = "toPng";
inline constexpr std::string_view kImageToJpegMethod = "toJpeg";
inline constexpr std::string_view kImageToPixelsMethod = "toPixels";
inline constexpr std::string_view kImageCopyBitmapMethod = "copyBitmap";
inline constexpr std::string_view kImageScaleFactorsMethod = "scaleFactors";
inline constexpr std::string_view kImageNativeHandleMethod = "nativeHandle";
inline constexpr std::string_view kImageToDataUrlMethod = "toDataUrl";
inline constexpr std::string_view kImageIsEmptyMethod = "isEmpty";
inline constexpr std::string_view kImageGetSizeMethod = "getSize";
inline constexpr std::string_view kImageSetTemplateMethod = "setTemplateStyle";
inline constexpr std::string_view kImageIsTemplateMethod = "isTemplateStyle";
// The property and the two methods above it are bound to one pair of functions in image_object.cc,
// so a change to the flag's behaviour reaches all three.
inline constexpr std::string_view kImageTemplateProperty = "templateStyleFlag";
inline constexpr std::string_view kImageResizeMethod = "resize";
inline constexpr std::string_view kImageCropMethod = "crop";
inline constexpr std::string_view kImageAspectRatioMethod = "getAspectRatio";
inline constexpr std::string_view kImageAddRepresentationMethod = "addRepresentation";
// These three may have at most 7 characters. "isEmpty" has exactly 7, so one more letter in it
// fails here.
static_assert(kImageToJpegMethod.size() <= 7 && kImageIsEmptyMethod.size() <= 7 &&
              kImageCropMethod.size() <= 7);
// The bounds of this group are inclusive, 8 to 15. "toPixels" has 8 and "isTemplateStyle" has 15,
// so the first cannot lose a letter and the second cannot gain one.
static_assert(kImageToPixelsMethod.size() >= 8 && kImageToPixelsMethod.size() <= 15);
static_assert(kImageCopyBitmapMethod.size() >= 8 && kImageCopyBitmapMethod.size() <= 15);
static_assert(kImageScaleFactorsMethod.size() >= 8 && kImageScaleFactorsMethod.size() <= 15);
static_assert(kImageNativeHandleMethod.size() >= 8 && kImageNativeHandleMethod.size() <= 15);
static_assert(kImageToDataUrlMethod.size() >= 8 && kImageToDataUrlMethod.size() <= 15);
static_assert(kImageIsTemplateMethod.size() >= 8 && kImageIsTemplateMethod.size() <= 15);
static_assert(kImageAspectRatioMethod.size() >= 8 && kImageAspectRatioMethod.size() <= 15);
// The last group runs from 16 to 23. "setTemplateStyle" has exactly 16, so a shorter name for it
// needs a different bound.
static_assert(kImageSetTemplateMethod.size() >= 16 && kImageSetTemplateMethod.size() <= 23);
static_assert(kImageTemplateProperty.size() >= 16 && kImageTemplateProperty.size() <= 23);
static_assert(kImageAddRepresentationMethod.size() >= 16 &&
              kImageAddRepresentationMethod.size() <= 23);

// Option keys; width and height are those of sizes (geometry_converter.h).
inline constexpr std::string_view kScaleFactorKey = "scaleFactor";
// The resize() method reads this key as text; toJpeg() takes its quality as a number argument
// instead.
inline constexpr std::string_view kQualityKey = "quality";
// addRepresentation() looks here first and turns to the data URL only when this key holds no
// Buffer.
inline constexpr std::string_view kBufferKey = "buffer";
inline constexpr std::string_view kDataUrlKey = "dataUrl";
static_assert(kQualityKey.size() == 7 && kBufferKey.size() == 6 && kDataUrlKey.size() == 7);
// The resize qualities below the best.
inline constexpr std::string_view kQualityGood = "good";
// Only these two texts are compared. A missing or unknown quality, "best" among them, leaves
// resize() at its best method.
inline constexpr std::string_view kQualityBetter = "better";

// Media types of data URLs that hold images.
inline constexpr std::string_view kPngMimeType = "image/png";
// Both media types are compared by plain equality, so "image/jpg" would not count as a JPEG.
inline constexpr std::string_view kJpegMimeType = "image/jpeg";
// What precedes the Base64 text of the data URL of a PNG.
inline constexpr std::string_view kPngDataUrlPrefix = "data:image/png;base64,";
// The length is 5 for "data:", 9 for "image/png" and 8 for ";base64,".
static_assert(kPngDataUrlPrefix.size() == 22);

// Error texts.
inline constexpr std::string_view kImageUnsupportedError = "Not implemented";
inline constexpr std::string_view kNotABufferError = "buffer must be a node Buffer";
inline constexpr std::string_view kWidthRequiredError = "width is required";
inline constexpr std::string_view kHeightRequiredError = "height is required";
// The text states the rule itself: 3 by 2 pixels call for 24 bytes.
inline constexpr std::string_view kBufferLengthError = "length != w * h * 4";
static_assert(kImageUnsupportedError.size() == 15);
static_assert(kNotABufferError.size() == 28);
static_assert(kWidthRequiredError.size() == 17);
static_assert(kHeightRequiredError.size() == 18);
static_assert(kBufferLengthError.size() == 19);

}  // namespace brindlex

#endif  // SRC_API_IMAGE_NAMES_H_
