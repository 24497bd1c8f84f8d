/*
 * Gives scripts a class over the archive reader, plus a free function that splits a path.
 * InitializeArchiveModule builds the class; its constructor finds a reader for a path and ties it
 * to the script object through an internal slot. The methods fetch the reader from that slot,
 * convert the inner path, ask the reader and copy the answer into a plain script value. Of these
 * callbacks, the constructor alone throws errors of its own; the methods report failure through
 * their result, which is false, -1 or, in Resolve, a failure number.
 */
#include "src/archive/archive_bindings.h"

#include <node.h>
#include <node_object_wrap.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/file_path.h"
#include "engine/v8/converter.h"
#include "engine/v8/dictionary.h"
#include "src/archive/archive_file_entry.h"
#include "src/archive/archive_format.h"
#include "src/archive/archive_integrity.h"
#include "src/archive/archive_path.h"
#include "src/archive/archive_reader.h"
#include "src/bindings/file_path_converter.h"
#include "src/bindings/script_error_thrower.h"

namespace brindlex {

namespace {

// These checks tie the lengths of names and messages that scripts see, so a change of length stops
// the build. For the char arrays sizeof counts the closing NUL: a 7-letter name occupies 8 bytes,
// hence the minus one. A change that keeps the length passes unnoticed.
static_assert(sizeof(kArchiveClassName) - 1 == 7);
static_assert(sizeof(kArchiveGetFileInfoName) - 1 == 11);
static_assert(sizeof(kArchiveStatName) - 1 == 4);
static_assert(sizeof(kArchiveReadDirectoryName) - 1 == 7);
static_assert(sizeof(kArchiveRealPathName) - 1 == 8);
static_assert(sizeof(kArchiveCopyFileOutName) - 1 == 11);
static_assert(sizeof(kArchiveDescriptorName) - 1 == 30);
static_assert(sizeof(kArchiveSplitPathName) - 1 == 9);
static_assert(kSplitInsideKey.size() == 6);
static_assert(kSplitArchivePathKey.size() == 8 && kSplitInnerPathKey.size() == 8);
static_assert(kFileInfoIntegrityKey.size() == 9 && kIntegrityAlgorithmKey.size() == 9);
static_assert(kIntegrityHashKey.size() == 4 && kIntegritySha256Name.size() == 6);
static_assert(kArchiveNotAPathMessage.size() == 28 && kArchiveUnreadableMessage.size() == 28);
static_assert(kStatTypeKey.size() == 4);

// The native side of one script archive object. Node's object-wrap base keeps a weak handle on
// the script object (whose internal slot points back here) and deletes this object when the
// script object is collected; nothing refs it natively.
class ArchiveScriptObject final : public node::ObjectWrap {
 public:
  ArchiveScriptObject(const ArchiveScriptObject&) = delete;
  ArchiveScriptObject& operator=(const ArchiveScriptObject&) = delete;
  // The reader goes first, then the base lets go of the handle.
  ~ArchiveScriptObject() override { archive_.reset(); }

  // The constructor's call handler.
  static void Construct(const v8::FunctionCallbackInfo<v8::Value>& info);

  // The reader of the archive object the method was called on; null when there is none. The
  // receiver signature has already made sure the receiver is an archive object.
  static ArchiveReader* ReaderOf(const v8::FunctionCallbackInfo<v8::Value>& info);

 private:
  // Private, so objects are made in Construct, on the heap, as the base class needs in order to
  // delete them.
  explicit ArchiveScriptObject(std::shared_ptr<ArchiveReader> archive)
      : archive_(std::move(archive)) {}

  // Shared ownership keeps the reader alive as long as this script object, whoever else holds or
  // drops it. Raw pointers from ReaderOf depend on this.
  std::shared_ptr<ArchiveReader> archive_;
};

// Does all that can fail before it allocates anything: an early return leaves a script object with
// an empty slot and nothing to free.
void ArchiveScriptObject::Construct(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  // A call without new gets a receiver that need not have the internal slot, so this check must
  // come before the slot is written.
  if (!info.IsConstructCall())
    return ScriptErrorThrower(isolate).ThrowTypeError(kArchiveNeedsNewMessage);
  v8::Local<v8::Object> self = info.This();
  // Until the object is wrapped its slot reads as "no reader", whatever happens below.
  self->SetAlignedPointerInInternalField(0, nullptr);

  base::FilePath archive_path;
  if (!FilePathFromValue(isolate, info[0], &archive_path))
    return ScriptErrorThrower(isolate).ThrowError(kArchiveNotAPathMessage);
  std::shared_ptr<ArchiveReader> archive = ArchiveGetCached(archive_path);
  if (!archive)
    return ScriptErrorThrower(isolate).ThrowError(kArchiveUnreadableMessage);

  // Held by a raw pointer only until Wrap, which stores it in slot 0 and makes the handle weak.
  // From then on garbage collection of the script object deletes it, so no return may be put
  // between the two lines.
  auto* object = new ArchiveScriptObject(std::move(archive));
  object->Wrap(self);
  info.GetReturnValue().Set(self);
}

ArchiveReader* ArchiveScriptObject::ReaderOf(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Local<v8::Object> self = info.This();
  // The count is checked first because reading a slot that does not exist is a fatal error in V8.
  // A null slot is what Construct leaves behind when it throws.
  if (self->InternalFieldCount() < 1 || !self->GetAlignedPointerFromInternalField(0))
    return nullptr;
  // The pointer is borrowed and stays good for the call, during which the receiver is kept alive.
  return node::ObjectWrap::Unwrap<ArchiveScriptObject>(self)->archive_.get();
}

// The reader and the inner path of a method call; false (and the call's result false) when either
// is missing.
bool ReaderAndInnerPath(const v8::FunctionCallbackInfo<v8::Value>& info,
                        ArchiveReader** reader,
                        base::FilePath* inner_path) {
  // Sets the failure result in advance, so a caller can simply return at any later failure and the
  // script gets false. A successful call overwrites it.
  info.GetReturnValue().Set(false);
  *reader = ArchiveScriptObject::ReaderOf(info);
  // Without a reader the argument is not converted. A missing argument reads as undefined and goes
  // through the same conversion as any other value.
  return *reader && FilePathFromValue(info.GetIsolate(), info[0], inner_path);
}

// Goes through double because an offset may not fit a 32-bit integer: 3000000000 is beyond
// int32_t, yet a double holds it exactly, as it does whole numbers up to 2^53.
void SetNumber(v8_helpers::Dictionary& result, std::string_view key, uint64_t value) {
  // Sizes are below 2^31 and offsets lie inside a file: exact as script numbers.
  result.Set(key, static_cast<double>(value));
}

void GetFileInfo(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ArchiveReader* reader;
  base::FilePath inner_path;
  ArchiveFileEntry entry;
  // The order matters: the left side fills in the reader and the path that the right side uses,
  // and the right side is skipped when the left fails.
  if (!ReaderAndInnerPath(info, &reader, &inner_path) ||
      !reader->ArchiveEntryInfo(inner_path, &entry)) {
    return;
  }
  v8::Isolate* isolate = info.GetIsolate();
  auto result = v8_helpers::Dictionary::CreateEmpty(isolate);
  result.Set(kArchiveSizeKey, entry.size);
  result.Set(kArchiveUnpackedKey, entry.unpacked);
  SetNumber(result, kArchiveOffsetKey, entry.offset);
  // The key is left out when the entry has no integrity record, so scripts have to test for it
  // before reading the hash.
  if (entry.integrity) {
    // SHA-256 is the only algorithm a record can carry.
    auto integrity = v8_helpers::Dictionary::CreateEmpty(isolate);
    integrity.Set(kIntegrityAlgorithmKey, kIntegritySha256Name);
    integrity.Set(kIntegrityHashKey, entry.integrity->hash);
    result.Set(kFileInfoIntegrityKey, integrity);
  }
  info.GetReturnValue().Set(result.GetHandle());
}

void Stat(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ArchiveReader* reader;
  base::FilePath inner_path;
  ArchiveStats stats;
  if (!ReaderAndInnerPath(info, &reader, &inner_path) || !reader->ArchiveStat(inner_path, &stats)) {
    return;
  }
  auto result = v8_helpers::Dictionary::CreateEmpty(info.GetIsolate());
  result.Set(kArchiveSizeKey, stats.size);
  SetNumber(result, kArchiveOffsetKey, stats.offset);
  // The type crosses to script as the enumerator's number, so renumbering the enum changes what
  // scripts see.
  result.Set(kStatTypeKey, static_cast<int32_t>(stats.type));
  info.GetReturnValue().Set(result.GetHandle());
}

// Unlike the other look-ups it tells scripts why it failed. The result has three shapes: false
// without a reader or a usable path, a number when the look-up fails, and an object when it
// succeeds.
void Resolve(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ArchiveReader* reader;
  base::FilePath inner_path;
  if (!ReaderAndInnerPath(info, &reader, &inner_path))
    return;
  ArchiveResolvedPath resolved;
  // Given a value up front, so that the number sent to script is defined even if the reader fails
  // without setting a reason.
  ArchiveLookUpFailure failure = ArchiveLookUpFailure::kNotFound;
  if (!reader->ArchiveResolve(inner_path, &resolved, &failure)) {
    info.GetReturnValue().Set(static_cast<int32_t>(failure));
    return;
  }
  auto result = v8_helpers::Dictionary::CreateEmpty(info.GetIsolate());
  result.Set(kArchiveSizeKey, resolved.stats.size);
  SetNumber(result, kArchiveOffsetKey, resolved.stats.offset);
  result.Set(kStatTypeKey, static_cast<int32_t>(resolved.stats.type));
  result.Set(kResolvedLocationKey, resolved.location);
  info.GetReturnValue().Set(result.GetHandle());
}

void ReadDirectory(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ArchiveReader* reader;
  base::FilePath inner_path;
  std::vector<base::FilePath> names;
  if (!ReaderAndInnerPath(info, &reader, &inner_path) ||
      !reader->ArchiveListDirectory(inner_path, &names)) {
    return;
  }
  v8::Local<v8::Value> list = FilePathListToValue(info.GetIsolate(), names);
  // An empty handle means the conversion failed. Skipping it keeps the false set earlier, whereas
  // passing it on would replace that result. RealPath and CopyFileOut do the same.
  if (!list.IsEmpty())
    info.GetReturnValue().Set(list);
}

void RealPath(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ArchiveReader* reader;
  base::FilePath inner_path;
  base::FilePath real_path;
  if (!ReaderAndInnerPath(info, &reader, &inner_path) ||
      !reader->ArchiveRealPath(inner_path, &real_path)) {
    return;
  }
  v8::Local<v8::Value> value = FilePathToValue(info.GetIsolate(), real_path);
  if (!value.IsEmpty())
    info.GetReturnValue().Set(value);
}

// Has the same steps as RealPath; the difference lies in the reader call. It runs synchronously,
// so the script waits until the reader is done.
void CopyFileOut(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ArchiveReader* reader;
  base::FilePath inner_path;
  base::FilePath real_path;
  if (!ReaderAndInnerPath(info, &reader, &inner_path) ||
      !reader->ArchiveCopyFileOut(inner_path, &real_path)) {
    return;
  }
  v8::Local<v8::Value> value = FilePathToValue(info.GetIsolate(), real_path);
  if (!value.IsEmpty())
    info.GetReturnValue().Set(value);
}

// Takes no inner path, so it asks ReaderOf directly and uses -1 for a missing reader: the result
// is a number in both cases. DuplicateDescriptor follows the same rule.
void GetDescriptor(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ArchiveReader* reader = ArchiveScriptObject::ReaderOf(info);
  info.GetReturnValue().Set(reader ? reader->ArchiveGetDescriptor() : int32_t{-1});
}

void DuplicateDescriptor(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ArchiveReader* reader = ArchiveScriptObject::ReaderOf(info);
  info.GetReturnValue().Set(reader ? reader->ArchiveDuplicateDescriptor() : int32_t{-1});
}

// Needs no archive object. The result is false only when the argument is not a path; a path
// outside an archive still gives an object, with the inside flag false and neither of the two path
// keys.
void SplitPath(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  info.GetReturnValue().Set(false);
  base::FilePath path;
  if (!FilePathFromValue(isolate, info[0], &path))
    return;
  base::FilePath archive_path;
  base::FilePath inner_path;
  // With the last argument true, a path that names the archive itself also counts as inside.
  const bool inside =
      SplitArchivePath(path, &archive_path, &inner_path, /*allow_archive_itself=*/true);
  auto result = v8_helpers::Dictionary::CreateEmpty(isolate);
  result.Set(kSplitInsideKey, inside);
  if (inside) {
    result.Set(kSplitArchivePathKey, archive_path.value());
    result.Set(kSplitInnerPathKey, inner_path.value());
  }
  info.GetReturnValue().Set(result.GetHandle());
}

}  // namespace

// Builds the class as a function template and puts it on the exports. The parameter list is the
// one Node expects of a context-aware module; the module and the private pointer go unused.
void InitializeArchiveModule(v8::Local<v8::Object> exports,
                             v8::Local<v8::Value> module,
                             v8::Local<v8::Context> context,
                             void* priv) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::FunctionTemplate> constructor =
      v8::FunctionTemplate::New(isolate, &ArchiveScriptObject::Construct);
  v8::Local<v8::String> class_name = v8_helpers::StringToV8(isolate, kArchiveClassName);
  constructor->SetClassName(class_name);
  // Reserves the slot that Construct clears, Wrap fills and ReaderOf reads. Without it Wrap would
  // fail its check on the field count.
  constructor->InstanceTemplate()->SetInternalFieldCount(1);

  // Each with the receiver signature of the constructor.
  NODE_SET_PROTOTYPE_METHOD(constructor, kArchiveGetFileInfoName, &GetFileInfo);
  NODE_SET_PROTOTYPE_METHOD(constructor, kArchiveStatName, &Stat);
  NODE_SET_PROTOTYPE_METHOD(constructor, kArchiveReadDirectoryName, &ReadDirectory);
  NODE_SET_PROTOTYPE_METHOD(constructor, kArchiveRealPathName, &RealPath);
  NODE_SET_PROTOTYPE_METHOD(constructor, kArchiveCopyFileOutName, &CopyFileOut);
  NODE_SET_PROTOTYPE_METHOD(constructor, kArchiveDescriptorName, &GetDescriptor);
  NODE_SET_PROTOTYPE_METHOD(constructor, kArchiveResolveName, &Resolve);
  NODE_SET_PROTOTYPE_METHOD(constructor, kArchiveDuplicateDescriptorName, &DuplicateDescriptor);

  // GetFunction instantiates the template, so the methods have to be added before it. A failure
  // here ends the process instead of leaving a module without its class.
  exports
      ->CreateDataProperty(context, class_name, constructor->GetFunction(context).ToLocalChecked())
      .Check();
  // Set on the exports object itself, so scripts can split a path before they have opened an
  // archive.
  NODE_SET_METHOD(exports, kArchiveSplitPathName, &SplitPath);
}

}  // namespace brindlex
