'use strict';

// Application archives read as folders, in every Node environment of the runtime.
//
// A path that runs through an archive file ("/opt/app/app.vesk/lib/main.js") names an entry
// inside it. After this script, Node's file system answers such paths from the archive as from a
// read-only folder, with Node's own errors, and Node's module loader finds, reads and loads
// modules, package.json files and native modules inside archives. Every other path goes to Node's
// own functions untouched. What scripts see is listed in docs/api/archive.md.
//
// Rules kept throughout:
// - The archive file itself reads as the root folder of the archive; operations that write treat
//   it as the file it is, so that an updater can still replace, rename or remove it.
// - Nothing inside an archive can be written: such calls fail with EROFS, before touching the disk.
// - Bytes of packed entries are read with positional reads of the archive's one shared
//   descriptor, which is never closed here and which scripts cannot close (fs.close refuses it
//   with EBADF); a read stream, whose descriptor scripts see and may close, reads through a
//   duplicate of its own. Unpacked entries are read from the folder beside the archive; a native
//   module, or a file opened for a descriptor, is copied out once to the process's temporary
//   folder, which is removed when the process ends.
// - Node 18 binds its module loader's own stat and package.json reads at load time, before this
//   runs: those go through the loader's public hooks (Module._stat, Module._readPackage) and the
//   package.json reader's exports, which the loader reads at each call.
//
// Runs after the runtime's preload step and before the role's main script.
//
// Parameters: process, require (Node's internal require).

const { internalBinding } = require('internal/bootstrap/realm');
const { Buffer } = require('buffer');
const fs = require('fs');
const path = require('path');
const { AbortError, uvException, codes: { ERR_INVALID_PACKAGE_CONFIG } } =
  require('internal/errors');
const {
  BigIntStats, Dirent, Stats, getOptions, getValidMode, stringToFlags,
} = require('internal/fs/utils');
const { toPathIfFileURL } = require('internal/url');
const { Module } = require('internal/modules/cjs/loader');
const packageJsonReader = require('internal/modules/package_json_reader');
const promises = require('internal/fs/promises').exports;

const { Archive, splitPath } = process._linkedBinding('brindlex_archive');
const {
  UV_EACCES, UV_EBADF, UV_EINVAL, UV_EIO, UV_EISDIR, UV_ELOOP, UV_EMFILE, UV_ENOENT, UV_ENOTDIR,
  UV_EROFS,
} = internalBinding('uv');
const {
  O_APPEND, O_CREAT, O_RDWR, O_TRUNC, O_WRONLY, S_IFDIR, S_IFLNK, S_IFREG, W_OK, X_OK,
  UV_DIRENT_DIR, UV_DIRENT_FILE, UV_DIRENT_LINK,
} = fs.constants;

const { apply: ReflectApply, ownKeys: ReflectOwnKeys } = Reflect;
const FunctionPrototypeToString = Function.prototype.call.bind(Function.prototype.toString);

// Node's own functions that the answers below build on, as they were before this script.
const original = {
  fs: {
    accessSync: fs.accessSync,
    close: fs.close,
    open: fs.open,
    read: fs.read,
    readFileSync: fs.readFileSync,
    readSync: fs.readSync,
    realpathSync: fs.realpathSync,
    statSync: fs.statSync,
  },
  promises: { readFile: promises.readFile },
  dlopen: process.dlopen,
};

// ---------------------------------------------------------------------------------------------
// Finding the archive of a path.

// The type values of the archive module's stat records.
const kFile = 1;
const kDirectory = 2;
const kLink = 3;
// Only a path with this in it can run through an archive; the others skip the native split.
const kArchiveExtensionPattern = /\.vesk/i;
const kWriteFlags = O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND;

// Archive objects by archive path. Readers live for the process anyway; an archive that cannot
// be read is not kept, so that a later call tries again (the native cache does the same).
const archives = new Map();
// The archives' shared descriptors, which no script may close.
const sharedDescriptors = new Set();

function archiveAt(archivePath) {
  let archive = archives.get(archivePath);
  if (archive === undefined) {
    try {
      archive = new Archive(archivePath);
    } catch {
      return null;
    }
    archives.set(archivePath, archive);
    const descriptor = archive.getDescriptorForPositionalRead();
    if (descriptor >= 0) sharedDescriptors.add(descriptor);
  }
  return archive;
}

// The text of a path argument; null for what is not a path (descriptors, file handles, wrong
// types), which Node's own functions then judge.
function pathText(value) {
  if (typeof value === 'string') return value;
  if (value instanceof Uint8Array) {
    return Buffer.from(value.buffer, value.byteOffset, value.byteLength).toString();
  }
  if (value !== null && typeof value === 'object') {
    try {
      const converted = toPathIfFileURL(value);
      return typeof converted === 'string' ? converted : null;
    } catch {
      return null;
    }
  }
  return null;
}

// Where `value` lies when it runs through a readable archive: { archive, archivePath, inner,
// given }, with `inner` relative to the archive root ('' for the archive itself) and `given` the
// path as the caller wrote it (errors name it, as Node's do). Null otherwise.
function locate(value) {
  const given = pathText(value);
  if (given === null || !kArchiveExtensionPattern.test(given)) return null;
  const split = splitPath(path.resolve(given));
  if (!split || !split.inside) return null;
  const archive = archiveAt(split.archPath);
  if (archive === null) return null;
  return { archive, archivePath: split.archPath, inner: split.filePath, given };
}

// A path that runs through an archive and lies inside it: nothing may be written there.
function locateInside(value) {
  const located = locate(value);
  return located !== null && located.inner !== '' ? located : null;
}

function joinInner(...parts) {
  return parts.filter((part) => part !== '').join('/');
}

function namesOf(inner) {
  return inner.split(/[\\/]/).filter((name) => name !== '' && name !== '.');
}

// ---------------------------------------------------------------------------------------------
// Look-ups with Node's errors.

function fail(errno, syscall, errorPath, dest) {
  const context = { errno, syscall };
  if (errorPath !== undefined) context.path = errorPath;
  if (dest !== undefined) context.dest = dest;
  return uvException(context);
}

// Why a look-up failed, by the archive module's failure numbers.
const kFailureErrno = [UV_ENOENT, UV_ENOENT, UV_ENOTDIR, UV_ELOOP, UV_EIO];

function failureErrno(failure) {
  return kFailureErrno[failure] ?? UV_ENOENT;
}

// The stat record of what `inner` names with every link followed: { type, size, offset, inner }
// (the entry's own place in the archive, as the archive's one walk finds it), or an errno.
function follow(archive, inner) {
  const resolved = archive.resolve(inner);
  if (typeof resolved !== 'object' || resolved === null) return failureErrno(resolved);
  return { type: resolved.type, size: resolved.size, offset: resolved.offset,
           inner: resolved.location };
}

// Why `inner` names nothing, when a look-up of it failed: ENOTDIR through a file, ELOOP, EIO for
// a record the archive cannot read, ENOENT otherwise.
function missingErrno(archive, inner) {
  const record = follow(archive, inner);
  return typeof record === 'number' ? record : UV_ENOENT;
}

function followOrThrow(located, syscall) {
  const record = follow(located.archive, located.inner);
  if (typeof record === 'number') throw fail(record, syscall, located.given);
  return record;
}

// The file record (links followed) of a file to read. A directory fails as reading one fails on
// the system: EISDIR from the read, without a path; with `directorySyscall`, EISDIR from it.
function fileEntry(located, syscall, directorySyscall) {
  const entry = located.archive.getFileInfo(located.inner);
  if (entry) return entry;
  const record = followOrThrow(located, syscall);
  if (record.type === kDirectory) {
    throw directorySyscall === undefined ?
      fail(UV_EISDIR, 'read') : fail(UV_EISDIR, directorySyscall, located.given);
  }
  // A record the archive cannot read.
  throw fail(UV_EIO, syscall, located.given);
}

// The entry's own place in the archive, every link on the way followed. Errors name
// `errorPath(failed)`, with `failed` the shortest part of the path that names nothing (the whole
// path when each part names something but a link at its end leads nowhere).
function resolveLinks(located, syscall, errorPath) {
  const record = follow(located.archive, located.inner);
  if (typeof record !== 'number') return record.inner;
  const names = namesOf(located.inner);
  for (let count = 1; count <= names.length; count++) {
    const prefix = names.slice(0, count).join('/');
    if (!located.archive.stat(prefix)) {
      throw fail(missingErrno(located.archive, prefix), syscall, errorPath(prefix));
    }
  }
  throw fail(record, syscall, errorPath(located.inner));
}

// A real file with the entry's bytes: the unpacked file beside the archive, or a copy made once.
function realFileOf(located, syscall, directorySyscall) {
  fileEntry(located, syscall, directorySyscall);
  const real = located.archive.copyFileOut(located.inner);
  if (real === false) throw fail(UV_EIO, syscall, located.given);
  return real;
}

function refuseWrite(syscall, located, dest) {
  throw fail(UV_EROFS, syscall, located.given, dest);
}

function refuseWriteFlags(located, flags, syscall) {
  if ((stringToFlags(flags) & kWriteFlags) !== 0) refuseWrite(syscall, located);
}

function isWriteFlags(flags) {
  return (stringToFlags(flags) & kWriteFlags) !== 0;
}

// ---------------------------------------------------------------------------------------------
// Reading entries.

function checkIntegrity(entry, bytes) {
  if (!entry.integrity) return;
  const digest = require('crypto').createHash('sha256').update(bytes).digest('hex');
  if (digest !== entry.integrity.hash) {
    // Code or data that is not what the application shipped must never be used.
    process._rawDebug(
      `Archive integrity check failed: expected ${entry.integrity.hash} vs ${digest}.`);
    process.abort();
  }
}

function decode(buffer, encoding) {
  return encoding && encoding !== 'buffer' ? buffer.toString(encoding) : buffer;
}

function readPackedSync(located, entry) {
  const buffer = Buffer.allocUnsafe(entry.size);
  const descriptor = located.archive.getDescriptorForPositionalRead();
  let done = 0;
  while (done < entry.size) {
    const count = original.fs.readSync(
      descriptor, buffer, done, entry.size - done, entry.offset + done);
    // The archive file is shorter than when its index was read.
    if (count === 0) throw fail(UV_EIO, 'read', located.given);
    done += count;
  }
  checkIntegrity(entry, buffer);
  return buffer;
}

function readAt(descriptor, buffer, offset, length, position) {
  return new Promise((resolve, reject) => {
    original.fs.read(descriptor, buffer, offset, length, position, (error, count) => {
      if (error) reject(error); else resolve(count);
    });
  });
}

async function readPacked(located, entry) {
  const buffer = Buffer.allocUnsafe(entry.size);
  const descriptor = located.archive.getDescriptorForPositionalRead();
  let done = 0;
  while (done < entry.size) {
    const count = await readAt(
      descriptor, buffer, done, entry.size - done, entry.offset + done);
    if (count === 0) throw fail(UV_EIO, 'read', located.given);
    done += count;
  }
  checkIntegrity(entry, buffer);
  return buffer;
}

function readEntrySync(located, options) {
  refuseWriteFlags(located, options.flag, 'open');
  const entry = fileEntry(located, 'open');
  const buffer = entry.unpacked ?
    original.fs.readFileSync(located.archive.copyFileOut(located.inner)) :
    readPackedSync(located, entry);
  return decode(buffer, options.encoding);
}

function checkAborted(signal) {
  if (signal?.aborted) throw new AbortError(undefined, { cause: signal.reason });
}

async function readEntry(located, options) {
  checkAborted(options.signal);
  refuseWriteFlags(located, options.flag, 'open');
  const entry = fileEntry(located, 'open');
  const buffer = entry.unpacked ?
    await original.promises.readFile(located.archive.copyFileOut(located.inner)) :
    await readPacked(located, entry);
  checkAborted(options.signal);
  return decode(buffer, options.encoding);
}

// ---------------------------------------------------------------------------------------------
// Answers for paths inside archives, one per operation; each returns the result or throws Node's
// error. `sync` tells the synchronous form, for options only it has.

// Times, owner and device come from the archive file; entries are read-only.
const archiveFileStats = new Map();

function statsOfArchiveFile(archivePath, bigint) {
  const key = `${bigint ? 'n' : 'm'}${archivePath}`;
  let stats = archiveFileStats.get(key);
  if (stats === undefined) {
    stats = original.fs.statSync(archivePath, { bigint });
    archiveFileStats.set(key, stats);
  }
  return stats;
}

function makeStats(located, record, bigint) {
  const base = statsOfArchiveFile(located.archivePath, bigint);
  const size = record.type === kFile ? record.size : 0;
  const mode = record.type === kFile ? S_IFREG | 0o444 :
    record.type === kDirectory ? S_IFDIR | 0o555 : S_IFLNK | 0o777;
  const blocks = Math.ceil(size / 512);
  if (bigint) {
    return new BigIntStats(base.dev, BigInt(mode), 1n, base.uid, base.gid, 0n, 4096n, 0n,
                           BigInt(size), BigInt(blocks), base.atimeNs, base.mtimeNs,
                           base.ctimeNs, base.birthtimeNs);
  }
  return new Stats(base.dev, mode, 1, base.uid, base.gid, 0, 4096, 0, size, blocks,
                   base.atimeMs, base.mtimeMs, base.ctimeMs, base.birthtimeMs);
}

function statAnswer(located, options, sync) {
  const record = follow(located.archive, located.inner);
  if (typeof record === 'number') {
    if (sync && options?.throwIfNoEntry === false && record === UV_ENOENT) return undefined;
    throw fail(record, 'stat', located.given);
  }
  return makeStats(located, record, Boolean(options?.bigint));
}

function lstatAnswer(located, options, sync) {
  const record = located.archive.stat(located.inner);
  if (!record) {
    const errno = missingErrno(located.archive, located.inner);
    if (sync && options?.throwIfNoEntry === false && errno === UV_ENOENT) return undefined;
    throw fail(errno, 'lstat', located.given);
  }
  return makeStats(located, record, Boolean(options?.bigint));
}

function accessAnswer(located, mode) {
  mode = getValidMode(mode, 'access');
  const record = followOrThrow(located, 'access');
  if (mode & W_OK) throw fail(UV_EROFS, 'access', located.given);
  if ((mode & X_OK) && record.type === kFile) {
    const entry = located.archive.getFileInfo(record.inner);
    // Only a real file can be run; a packed one cannot.
    if (!entry || !entry.unpacked) throw fail(UV_EACCES, 'access', located.given);
    original.fs.accessSync(located.archive.copyFileOut(record.inner), X_OK);
  }
}

function existsAnswer(located) {
  return typeof follow(located.archive, located.inner) !== 'number';
}

function listOrThrow(located, inner, given) {
  const names = located.archive.readdir(inner);
  if (names !== false) return names;
  const record = follow(located.archive, inner);
  const errno = typeof record === 'number' ? record : UV_ENOTDIR;
  throw fail(errno, 'scandir', given);
}

function direntType(archive, inner) {
  const record = archive.stat(inner);
  if (!record) return 0;
  return record.type === kDirectory ? UV_DIRENT_DIR :
    record.type === kLink ? UV_DIRENT_LINK : UV_DIRENT_FILE;
}

function encodeName(name, encoding) {
  return encoding === 'buffer' ? Buffer.from(name) : name;
}

function readdirAnswer(located, options) {
  options = getOptions(options);
  const { archive, given } = located;
  if (!options.recursive) {
    const names = listOrThrow(located, located.inner, given);
    if (options.withFileTypes) {
      return names.map((name) => new Dirent(
        encodeName(name, options.encoding), direntType(archive, joinInner(located.inner, name)),
        given));
    }
    return names.map((name) => encodeName(name, options.encoding));
  }
  // Folder by folder in the order found, as Node lists a folder on disk. Links are listed but
  // not entered: a link back to a folder above would never end.
  const results = [];
  const queue = [{ inner: located.inner, shown: given }];
  for (let index = 0; index < queue.length; index++) {
    const folder = queue[index];
    for (const name of listOrThrow(located, folder.inner, folder.shown)) {
      const inner = joinInner(folder.inner, name);
      const shown = path.join(folder.shown, name);
      const type = direntType(archive, inner);
      if (options.withFileTypes) {
        results.push(new Dirent(encodeName(name, options.encoding), type, folder.shown));
      } else {
        results.push(encodeName(path.relative(given, shown), options.encoding));
      }
      if (type === UV_DIRENT_DIR) queue.push({ inner, shown });
    }
  }
  return results;
}

// Node's two ways: the script one names the part of the path that failed under "lstat"; the
// system one names the whole path under "realpath".
function realpathWith(located, options, systemErrors) {
  options = getOptions(options);
  const realArchive = original.fs.realpathSync(located.archivePath);
  const inner = systemErrors ?
    resolveLinks(located, 'realpath', () => located.given) :
    resolveLinks(located, 'lstat', (failed) => path.join(realArchive, failed));
  const result = inner === '' ? realArchive : path.join(realArchive, inner);
  return encodeName(result, options.encoding);
}

function readlinkAnswer(located, options) {
  options = getOptions(options);
  const record = located.archive.stat(located.inner);
  if (!record) {
    throw fail(missingErrno(located.archive, located.inner), 'readlink', located.given);
  }
  if (record.type !== kLink) throw fail(UV_EINVAL, 'readlink', located.given);
  // Link targets are kept relative to the archive root: answer where that is. The archive
  // refuses a target that leaves it, as the walk does.
  const target = located.archive.realpath(located.inner);
  if (typeof target !== 'string') throw fail(UV_ENOENT, 'readlink', located.given);
  return encodeName(path.join(located.archivePath, target), options.encoding);
}

// ---------------------------------------------------------------------------------------------
// Patching.

function copyExtras(from, to) {
  for (const key of ReflectOwnKeys(from)) {
    if (key === 'length' || key === 'name' || key === 'prototype') continue;
    Object.defineProperty(to, key, Object.getOwnPropertyDescriptor(from, key));
  }
}

// The name this script runs under, as stack frames show it.
const kOwnScriptName = (() => {
  const { prepareStackTrace } = Error;
  Error.prepareStackTrace = (error, frames) => frames[0].getFileName();
  try {
    return new Error().stack;
  } finally {
    Error.prepareStackTrace = prepareStackTrace;
  }
})();
const kFrameLinePattern = /^\s+at /;

// An error leaves a replacement with the stack it would have had without it: the frames of this
// script are taken out, so that scripts see Node's frames and their own.
function withoutOwnFrames(error) {
  if (error === null || typeof error !== 'object') return error;
  let stack;
  try {
    stack = error.stack;
  } catch {
    return error;
  }
  if (typeof stack !== 'string' || !stack.includes(kOwnScriptName)) return error;
  const kept = stack.split('\n').filter(
    (line) => !(kFrameLinePattern.test(line) && line.includes(`${kOwnScriptName}:`)));
  try {
    Object.defineProperty(error, 'stack', {
      value: kept.join('\n'), writable: true, configurable: true, enumerable: false,
    });
  } catch {
    // A frozen error keeps its stack.
  }
  return error;
}

// Replaces object[name] with make(original). The replacement passes for the original: its name,
// length, source text and extra properties (util.promisify's custom form, for one), and the
// stacks of the errors it throws or rejects with.
function replace(object, name, make) {
  const before = object[name];
  if (typeof before !== 'function') return;
  const answer = make(before);
  const after = function(...args) {
    let result;
    try {
      result = ReflectApply(answer, this, args);
    } catch (error) {
      throw withoutOwnFrames(error);
    }
    if (result instanceof Promise) {
      return result.then(undefined, (error) => { throw withoutOwnFrames(error); });
    }
    return result;
  };
  Object.defineProperty(after, 'name', { value: before.name });
  Object.defineProperty(after, 'length', { value: before.length });
  Object.defineProperty(after, 'toString', {
    value: function toString() { return FunctionPrototypeToString(before); },
    writable: true,
    configurable: true,
  });
  copyExtras(before, after);
  object[name] = after;
}

function lastFunction(args) {
  const last = args[args.length - 1];
  return typeof last === 'function' ? last : null;
}

function deliver(callback, run) {
  let result;
  try {
    result = run();
  } catch (error) {
    process.nextTick(callback, error);
    return;
  }
  process.nextTick(callback, null, result);
}

// The three forms of an operation whose path comes first: fs.nameSync, fs.name (callback last)
// and fs.promises.name, answered by `answer(located, option, sync)` for archive paths.
function patchReadOperation(name, answer) {
  replace(fs, `${name}Sync`, (before) => function(target, option) {
    const located = locate(target);
    if (located === null) return ReflectApply(before, this, arguments);
    return answer(located, option, true);
  });
  replace(fs, name, (before) => function(target, ...rest) {
    const callback = lastFunction(rest);
    const located = callback && locate(target);
    if (!located) return ReflectApply(before, this, arguments);
    deliver(callback, () => answer(located, rest.length > 1 ? rest[0] : undefined, false));
  });
  replace(promises, name, (before) => async function(target, option) {
    const located = locate(target);
    if (located === null) return ReflectApply(before, this, arguments);
    return answer(located, option, false);
  });
}

patchReadOperation('stat', statAnswer);
patchReadOperation('lstat', lstatAnswer);
patchReadOperation('access', accessAnswer);
patchReadOperation('readdir', readdirAnswer);
patchReadOperation('readlink', readlinkAnswer);

// realpath: the script way for realpathSync and realpath, the system way for their native forms
// and for the promise.
{
  const nativeSync = fs.realpathSync.native;
  const nativeCallback = fs.realpath.native;
  replace(fs, 'realpathSync', (before) => function(target, options) {
    const located = locate(target);
    if (located === null) return ReflectApply(before, this, arguments);
    return realpathWith(located, options, false);
  });
  replace(fs, 'realpath', (before) => function(target, ...rest) {
    const callback = lastFunction(rest);
    const located = callback && locate(target);
    if (!located) return ReflectApply(before, this, arguments);
    deliver(callback, () => realpathWith(located, rest.length > 1 ? rest[0] : undefined, false));
  });
  fs.realpathSync.native = nativeSync;
  fs.realpath.native = nativeCallback;
  replace(fs.realpathSync, 'native', (before) => function(target, options) {
    const located = locate(target);
    if (located === null) return ReflectApply(before, this, arguments);
    return realpathWith(located, options, true);
  });
  replace(fs.realpath, 'native', (before) => function(target, ...rest) {
    const callback = lastFunction(rest);
    const located = callback && locate(target);
    if (!located) return ReflectApply(before, this, arguments);
    deliver(callback, () => realpathWith(located, rest.length > 1 ? rest[0] : undefined, true));
  });
  replace(promises, 'realpath', (before) => async function(target, options) {
    const located = locate(target);
    if (located === null) return ReflectApply(before, this, arguments);
    return realpathWith(located, options, true);
  });
}

replace(fs, 'existsSync', (before) => function(target) {
  const located = locate(target);
  return located === null ? ReflectApply(before, this, arguments) : existsAnswer(located);
});
replace(fs, 'exists', (before) => function(target, callback) {
  const located = typeof callback === 'function' && locate(target);
  if (!located) return ReflectApply(before, this, arguments);
  process.nextTick(callback, existsAnswer(located));
});

replace(fs, 'readFileSync', (before) => function(target, options) {
  const located = locate(target);
  if (located === null) return ReflectApply(before, this, arguments);
  options = getOptions(options, { flag: 'r' });
  if (located.inner === '' && isWriteFlags(options.flag)) {
    return ReflectApply(before, this, arguments);
  }
  return readEntrySync(located, options);
});
replace(fs, 'readFile', (before) => function(target, ...rest) {
  const callback = lastFunction(rest);
  const located = callback && locate(target);
  if (!located) return ReflectApply(before, this, arguments);
  const options = getOptions(rest.length > 1 ? rest[0] : undefined, { flag: 'r' });
  if (located.inner === '' && isWriteFlags(options.flag)) {
    return ReflectApply(before, this, arguments);
  }
  readEntry(located, options).then(
    (data) => process.nextTick(callback, null, data),
    (error) => process.nextTick(callback, error));
});
replace(promises, 'readFile', (before) => async function(target, options) {
  const located = locate(target);
  if (located === null) return ReflectApply(before, this, arguments);
  options = getOptions(options, { flag: 'r' });
  if (located.inner === '' && isWriteFlags(options.flag)) {
    return ReflectApply(before, this, arguments);
  }
  return readEntry(located, options);
});

// Opening: read-only opens get a descriptor of the entry's real file (see realFileOf); opens for
// writing inside an archive fail.
function openTarget(located, flags) {
  if (isWriteFlags(flags ?? 'r')) refuseWrite('open', located);
  return realFileOf(located, 'open', 'open');
}

replace(fs, 'openSync', (before) => function(target, flags, mode) {
  const located = locate(target);
  if (located === null || (located.inner === '' && isWriteFlags(flags ?? 'r'))) {
    return ReflectApply(before, this, arguments);
  }
  return before(openTarget(located, flags), flags, mode);
});
replace(fs, 'open', (before) => function(target, ...rest) {
  const callback = lastFunction(rest);
  const located = callback && locate(target);
  const flags = rest.length > 1 ? rest[0] : undefined;
  if (!located || (located.inner === '' && isWriteFlags(flags ?? 'r'))) {
    return ReflectApply(before, this, arguments);
  }
  let real;
  try {
    real = openTarget(located, flags);
  } catch (error) {
    process.nextTick(callback, error);
    return;
  }
  ReflectApply(before, this, [real, ...rest]);
});
replace(promises, 'open', (before) => async function(target, flags, mode) {
  const located = locate(target);
  if (located === null || (located.inner === '' && isWriteFlags(flags ?? 'r'))) {
    return ReflectApply(before, this, arguments);
  }
  return before(openTarget(located, flags), flags, mode);
});

// A read stream of an entry: packed bytes are streamed from their place in the archive through a
// duplicate of the archive's descriptor, which the stream owns (a script may close stream.fd);
// an unpacked file through its own.
function entryStreamOperations(located) {
  let entry = null;
  let cursor = 0;
  return {
    open(target, flags, mode, callback) {
      try {
        refuseWriteFlags(located, flags, 'open');
        entry = fileEntry(located, 'open');
        if (entry.unpacked) {
          original.fs.open(located.archive.copyFileOut(located.inner), flags, mode, callback);
          return;
        }
        if (entry.integrity) readPackedSync(located, entry);
      } catch (error) {
        process.nextTick(callback, error);
        return;
      }
      const descriptor = located.archive.duplicateDescriptor();
      if (descriptor < 0) {
        process.nextTick(callback, fail(UV_EMFILE, 'open', located.given));
        return;
      }
      process.nextTick(callback, null, descriptor);
    },
    read(descriptor, buffer, offset, length, position, callback) {
      if (entry.unpacked) {
        original.fs.read(descriptor, buffer, offset, length, position, callback);
        return;
      }
      const at = typeof position === 'number' && position >= 0 ? position : cursor;
      const count = Math.min(length, Math.max(0, entry.size - at));
      if (count === 0) {
        process.nextTick(callback, null, 0, buffer);
        return;
      }
      original.fs.read(descriptor, buffer, offset, count, entry.offset + at,
                       (error, bytesRead) => {
                         if (!error) cursor = at + bytesRead;
                         callback(error, bytesRead, buffer);
                       });
    },
    close(descriptor, callback) {
      original.fs.close(descriptor, callback);
    },
  };
}

replace(fs, 'createReadStream', (before) => function(target, options) {
  const located = locate(target);
  const given = typeof options === 'object' && options !== null ? options : {};
  if (located === null || given.fd != null || given.fs != null ||
      (located.inner === '' && isWriteFlags(given.flags ?? 'r'))) {
    return ReflectApply(before, this, arguments);
  }
  return before(target, { ...getOptions(options), fs: entryStreamOperations(located) });
});

// Closing an archive's shared descriptor would hand its number to the next file opened, and every
// later read of the archive, require included, would read that file instead.
replace(fs, 'closeSync', (before) => function(descriptor) {
  if (sharedDescriptors.has(descriptor)) throw fail(UV_EBADF, 'close');
  return ReflectApply(before, this, arguments);
});
replace(fs, 'close', (before) => function(descriptor, callback) {
  if (!sharedDescriptors.has(descriptor)) return ReflectApply(before, this, arguments);
  const error = fail(UV_EBADF, 'close');
  if (typeof callback !== 'function') throw error;
  process.nextTick(callback, error);
});

// copyFile reads its source from the archive and refuses a destination inside one.
for (const [object, name, form] of [[fs, 'copyFileSync', 'sync'], [fs, 'copyFile', 'callback'],
                                    [promises, 'copyFile', 'promise']]) {
  replace(object, name, (before) => {
    const copy = function(source, destination, ...rest) {
      const callback = form === 'callback' ? lastFunction(rest) : null;
      if (form === 'callback' && !callback) return ReflectApply(before, this, arguments);
      const into = locateInside(destination);
      const from = locateInside(source);
      if (into === null && from === null) return ReflectApply(before, this, arguments);
      let real;
      try {
        if (into !== null) throw fail(UV_EROFS, 'copyfile', pathText(source), into.given);
        real = realFileOf(from, 'copyfile');
      } catch (error) {
        if (form === 'sync') throw error;
        if (form === 'promise') return Promise.reject(error);
        process.nextTick(callback, error);
        return undefined;
      }
      return ReflectApply(before, this, [real, destination, ...rest]);
    };
    return form === 'promise' ? async function(...args) { return ReflectApply(copy, this, args); } :
      copy;
  });
}

// Operations that would change what lies inside an archive: they fail with EROFS before the disk
// is touched. The second path of a two-path operation is reported as its destination.
const kWritingOperations = [
  // [name, syscall, which path arguments are checked]
  ['writeFile', 'open', [0]],
  ['appendFile', 'open', [0]],
  ['truncate', 'open', [0]],
  ['mkdir', 'mkdir', [0]],
  ['mkdtemp', 'mkdtemp', [0]],
  ['rmdir', 'rmdir', [0]],
  ['rm', 'rm', [0]],
  ['unlink', 'unlink', [0]],
  ['chmod', 'chmod', [0]],
  ['chown', 'chown', [0]],
  ['lchown', 'lchown', [0]],
  ['utimes', 'utime', [0]],
  ['lutimes', 'lutime', [0]],
  ['rename', 'rename', [0, 1]],
  ['link', 'link', [0, 1]],
  ['symlink', 'symlink', [1]],
  ['cp', 'cp', [1]],
];

function refusalFor(args, syscall, checked) {
  if (!checked.some((index) => locateInside(args[index]) !== null)) return null;
  const twoPaths = checked.length > 1 || checked[0] === 1;
  return fail(UV_EROFS, syscall, pathText(args[0]) ?? undefined,
              twoPaths ? pathText(args[1]) ?? undefined : undefined);
}

for (const [name, syscall, checked] of kWritingOperations) {
  replace(fs, `${name}Sync`, (before) => function(...args) {
    const refusal = refusalFor(args, syscall, checked);
    if (refusal !== null) throw refusal;
    return ReflectApply(before, this, args);
  });
  replace(fs, name, (before) => function(...args) {
    const callback = lastFunction(args);
    const refusal = callback && refusalFor(args, syscall, checked);
    if (!refusal) return ReflectApply(before, this, args);
    process.nextTick(callback, refusal);
  });
  replace(promises, name, (before) => async function(...args) {
    const refusal = refusalFor(args, syscall, checked);
    if (refusal !== null) throw refusal;
    return ReflectApply(before, this, args);
  });
}

// ---------------------------------------------------------------------------------------------
// The module loader.

// Node's loader stat: 0 file, 1 directory, a negative errno for nothing.
const loaderStat = Module._stat;
function archiveAwareStat(filename) {
  const located = locate(filename);
  if (located === null) return loaderStat(filename);
  const record = follow(located.archive, located.inner);
  if (typeof record === 'number') return record;
  return record.type === kDirectory ? 1 : 0;
}

// package.json files inside archives, read once each (archives do not change under a process),
// with the results and errors of Node's own reader.
const readPackageJson = packageJsonReader.read;
const packageCache = new Map();

function archiveAwareRead(jsonPath, options) {
  const located = locate(jsonPath);
  if (located === null) return readPackageJson(jsonPath, options);
  const cached = packageCache.get(jsonPath);
  if (cached !== undefined) return cached;
  const result = {
    __proto__: null,
    exists: false,
    pjsonPath: jsonPath,
    main: undefined,
    name: undefined,
    type: 'none',
    exports: undefined,
    imports: undefined,
  };
  let text;
  try {
    text = readEntrySync(located, { encoding: 'utf8', flag: 'r' });
  } catch {
    text = undefined;
  }
  if (text !== undefined) {
    let parsed;
    try {
      parsed = JSON.parse(text.charCodeAt(0) === 0xFEFF ? text.slice(1) : text);
    } catch (error) {
      if (options?.isESM) {
        throw new ERR_INVALID_PACKAGE_CONFIG(jsonPath, options.specifier, error.message);
      }
      error.message = `Error parsing ${jsonPath}: ${error.message}`;
      error.path = jsonPath;
      throw error;
    }
    result.exists = true;
    const own = (key) => Object.prototype.hasOwnProperty.call(parsed, key);
    if (own('name') && typeof parsed.name === 'string') result.name = parsed.name;
    if (own('main') && typeof parsed.main === 'string') result.main = parsed.main;
    if (own('exports')) result.exports = parsed.exports;
    if (own('imports')) result.imports = parsed.imports;
    if (own('type') && (parsed.type === 'commonjs' || parsed.type === 'module')) {
      result.type = parsed.type;
    }
  }
  packageCache.set(jsonPath, result);
  return result;
}

function archiveAwareReadPackage(requestPath) {
  return archiveAwareRead(path.resolve(requestPath, 'package.json'));
}

// Node's search for the package.json that governs a path, on the reader above.
function archiveAwareReadPackageScope(checkPath) {
  const rootSeparatorIndex = checkPath.indexOf(path.sep);
  let separatorIndex;
  do {
    separatorIndex = checkPath.lastIndexOf(path.sep);
    checkPath = checkPath.slice(0, separatorIndex);
    if (checkPath.endsWith(`${path.sep}node_modules`)) return false;
    const pjson = archiveAwareReadPackage(checkPath + path.sep);
    if (pjson.exists) return { data: pjson, path: checkPath };
  } while (separatorIndex > rootSeparatorIndex);
  return false;
}

packageJsonReader.read = archiveAwareRead;
packageJsonReader.readPackage = archiveAwareReadPackage;
packageJsonReader.readPackageScope = archiveAwareReadPackageScope;

// The loader's setters announce an experimental feature: that notice is for applications, not
// for the runtime's own set-up.
function setWithoutNotice(object, key, value) {
  const { emitWarning } = process;
  process.emitWarning = () => {};
  try {
    object[key] = value;
  } finally {
    process.emitWarning = emitWarning;
  }
}
setWithoutNotice(Module, '_stat', archiveAwareStat);
setWithoutNotice(Module, '_readPackage', archiveAwareReadPackage);

// Node's ES module resolver asks the file-system binding itself whether a path is a file or a
// folder, through a reference it takes when it first loads: that is on the first import, after
// this script, so it takes this answer.
{
  const fsBinding = internalBinding('fs');
  const bindingStat = fsBinding.internalModuleStat;
  fsBinding.internalModuleStat = function internalModuleStat(filename) {
    return locate(filename) === null ? bindingStat(filename) : archiveAwareStat(filename);
  };
}

// A native module must be a real file for the system to load it.
process.dlopen = function dlopen(module, filename, ...rest) {
  const located = locateInside(filename);
  if (located === null) return ReflectApply(original.dlopen, this, arguments);
  return ReflectApply(original.dlopen, this, [module, realFileOf(located, 'dlopen'), ...rest]);
};

// Workers. Node 18 runs no set-up of an embedder in a worker thread before the worker's script,
// and the worker's module loader reads with Node's own file system: a worker whose script lies
// inside an archive would not be found. Such a worker starts instead from a small script that
// installs this file system in the worker (through a linked module, which every environment of
// the process has), then runs the worker's script as its main module, as Node's worker entry
// does. That script needs Node's internal modules, which a worker's own require reaches only with
// --expose-internals: such a worker runs with it. Every other worker starts as Node starts it.
{
  // The worker's script when it lies inside an archive; null otherwise (Node then checks the
  // argument as it always does).
  const archivedWorkerScript = (filename, options) => {
    if (options !== null && typeof options === 'object' && options.eval) return null;
    let file;
    try {
      file = toPathIfFileURL(filename);
    } catch {
      return null;
    }
    if (typeof file !== 'string') return null;
    if (!path.isAbsolute(file) && !file.startsWith('./') && !file.startsWith('../')) return null;
    return locateInside(path.resolve(file)) === null ? null : path.resolve(file);
  };

  const workerBootstrap = (file) => `'use strict';
{
  // The internal-testing module announces itself: that notice is not the application's.
  const { emitWarning } = process;
  process.emitWarning = () => {};
  let internalBinding;
  try {
    ({ internalBinding } = require('internal/test/binding'));
  } finally {
    process.emitWarning = emitWarning;
  }
  const internalRequire = (id) =>
    id === 'internal/bootstrap/realm' ? { internalBinding } : require(id);
  process._linkedBinding('brindlex_archive_worker').install(process, internalRequire);
  const file = ${JSON.stringify(file)};
  process.argv[1] = file;
  require('internal/modules/cjs/loader').Module.runMain(file);
}`;

  const wrapWorker = (OriginalWorker) => {
    class Worker extends OriginalWorker {
      constructor(filename, options = {}) {
        const file = archivedWorkerScript(filename, options);
        if (file === null) {
          super(filename, options);
          return;
        }
        const execArgv = (options && options.execArgv) || process.execArgv;
        super(workerBootstrap(file), {
          ...options,
          eval: true,
          execArgv: [...execArgv, '--expose-internals'],
        });
      }
    }
    return Worker;
  };

  // worker_threads costs milliseconds to load: it is wrapped when a script first loads it
  // (require and import both compile built-in modules for scripts through this one method).
  // A worker, which has it loaded already and no such method to reach, wraps it at once.
  const { BuiltinModule } = require('internal/bootstrap/realm');
  if (BuiltinModule && typeof BuiltinModule.prototype.compileForPublicLoader === 'function') {
    const compileForPublicLoader = BuiltinModule.prototype.compileForPublicLoader;
    let wrapped = false;
    BuiltinModule.prototype.compileForPublicLoader = function(...args) {
      const result = ReflectApply(compileForPublicLoader, this, args);
      if (!wrapped && this.id === 'worker_threads') {
        wrapped = true;
        this.exports.Worker = wrapWorker(this.exports.Worker);
        if (typeof this.syncExports === 'function') this.syncExports();
      }
      return result;
    };
  } else {
    const workerThreads = require('worker_threads');
    workerThreads.Worker = wrapWorker(workerThreads.Worker);
    require('module').syncBuiltinESMExports();
  }
}
