// Image objects inside structured-clone messages: the image class's host-object codec, so that
// images travel between processes and contexts with every representation and pixel.
//
// The message holds the layout of structured_clone_image.h, each bitmap as the toolkit's lossless
// bitmap record (engine/ui/bitmap_record.h). Reading makes a new image object in the reading
// context; a malformed message reads as nothing (the deserialiser fails), never as a crash.
//
// Threading: registration once per process, on the primary thread during start-up; the codec
// runs on the thread of each isolate that clones.
#ifndef SRC_API_IMAGE_CLONE_CODEC_H_
#define SRC_API_IMAGE_CLONE_CODEC_H_

namespace brindlex {

// Registers the codec under kImageHostObjectKind; a second call is a fatal check.
void RegisterImageCloneCodec();

}  // namespace brindlex

#endif  // SRC_API_IMAGE_CLONE_CODEC_H_
