// The archive binding module: how the runtime's script side reads application archives.
//
//   const { Archive, splitPath } = process._linkedBinding(kArchiveModuleName);
//   const split = splitPath('/opt/app/app.vesk/lib/main.js');
//   // { inside: true, archPath: '/opt/app/app.vesk', filePath: 'lib/main.js' }
//   const archive = new Archive(split.archPath);   // throws when it cannot be read
//   archive.getFileInfo('lib/main.js');            // { size, unpacked, offset } or false
//
// Exports, in the order they are defined:
//   Archive(archivePath)     the constructor of an archive object (must be called with new)
//   splitPath(path)          { inside } or { inside, archPath, filePath }; false for a non-path
// Methods of an archive object, each answering false when its argument is not a path or the
// look-up fails (they never throw):
//   getFileInfo(innerPath)   { size, unpacked, offset[, integrity: { algorithm, hash }] }, links
//                            followed; offset is absolute in the archive file, 0 when unpacked
//   stat(innerPath)          { size, offset, type } with type 1 file, 2 directory, 3 link (the
//                            link itself; size and offset 0 for directories and links)
//   readdir(innerPath)       the names of a directory's children
//   realpath(innerPath)      a link's target (one level), else the path itself
//   copyFileOut(innerPath)   a real path with the entry's bytes: the unpacked file beside the
//                            archive, or a temporary copy made once and removed at exit
//   resolve(innerPath)       { size, offset, type, location } of what the path leads to, every
//                            link followed (type 1 or 2), with location its own inner path; on
//                            failure a number, why: 1 not found, 2 not a directory, 3 too many
//                            links, 4 an unreadable file record (ArchiveLookUpFailure)
//   getDescriptorForPositionalRead()
//                            the archive file's descriptor, -1 without a reader; shared by
//                            every user, so it is read with positional reads only and never
//                            closed by them
//   duplicateDescriptor()    a new descriptor of the archive file (close-on-exec), owned by the
//                            caller, who must close it; -1 without a reader or when the system
//                            refuses one. For what hands a descriptor on to scripts (a read
//                            stream's fd), which may close it
// Paths are converted with FilePathFromValue; inner paths are relative to the archive root.
//
// Ownership: each script archive object owns an ArchiveScriptObject (Node's object-wrap base)
// holding a shared reference to the reader of the process-wide cache; the garbage collector
// alone ends it. Threading: the isolate's thread; look-ups and copies block on the disk.
#ifndef SRC_ARCHIVE_ARCHIVE_BINDINGS_H_
#define SRC_ARCHIVE_ARCHIVE_BINDINGS_H_

#include <v8.h>

#include <string_view>

namespace brindlex {

// The name under which the module is registered.
inline constexpr char kArchiveModuleName[] = "brindlex_archive";

// Script-visible names (listed in docs/api/archive.md).
inline constexpr char kArchiveClassName[] = "Archive";
inline constexpr char kArchiveGetFileInfoName[] = "getFileInfo";
inline constexpr char kArchiveStatName[] = "stat";
inline constexpr char kArchiveReadDirectoryName[] = "readdir";
inline constexpr char kArchiveRealPathName[] = "realpath";
inline constexpr char kArchiveCopyFileOutName[] = "copyFileOut";
inline constexpr char kArchiveDescriptorName[] = "getDescriptorForPositionalRead";
inline constexpr char kArchiveResolveName[] = "resolve";
inline constexpr char kArchiveDuplicateDescriptorName[] = "duplicateDescriptor";
inline constexpr char kArchiveSplitPathName[] = "splitPath";

// Keys of the results.
// The stat result's entry type (file, folder, link) is read under this key.
inline constexpr std::string_view kStatTypeKey = "type";
inline constexpr std::string_view kResolvedLocationKey = "location";
inline constexpr std::string_view kSplitInsideKey = "inside";
inline constexpr std::string_view kSplitArchivePathKey = "archPath";
inline constexpr std::string_view kSplitInnerPathKey = "filePath";
inline constexpr std::string_view kFileInfoIntegrityKey = "integrity";
inline constexpr std::string_view kIntegrityAlgorithmKey = "algorithm";
inline constexpr std::string_view kIntegrityHashKey = "hash";
inline constexpr std::string_view kIntegritySha256Name = "SHA256";

// The constructor's errors.
inline constexpr std::string_view kArchiveNotAPathMessage = "Invalid path for an archive.";
inline constexpr std::string_view kArchiveUnreadableMessage = "Unable to read this archive.";
inline constexpr std::string_view kArchiveNeedsNewMessage = "Archive must be called with new.";

// The module's initialisation, with the signature of a linked binding's register function: defines
// the constructor and the split function on `exports`. `module` and `priv` are unused.
void InitializeArchiveModule(v8::Local<v8::Object> exports,
                             v8::Local<v8::Value> module,
                             v8::Local<v8::Context> context,
                             void* priv);

}  // namespace brindlex

#endif  // SRC_ARCHIVE_ARCHIVE_BINDINGS_H_
