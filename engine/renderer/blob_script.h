// Blob, File and FileReader of the File API, and URL.createObjectURL() and revokeObjectURL():
// a blob's bytes are held once, immutable, and shared by its slices; a blob: URL names a blob
// for the document that made it, until revoked or the document goes (blob_natives.h).
//
// Threading: render thread.
#ifndef ENGINE_RENDERER_BLOB_SCRIPT_H_
#define ENGINE_RENDERER_BLOB_SCRIPT_H_

namespace renderer {

// A script whose completion value is a function (natives, idl, global).
extern const char kBlobScript[];

}  // namespace renderer

#endif  // ENGINE_RENDERER_BLOB_SCRIPT_H_
