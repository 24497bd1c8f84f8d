'use strict';

// The main process's main script: runs the application that start-up found.
//
// The start-up stages locate the application (a folder with a package.json, an app.vesk
// archive, or a script) and its main script before this script runs, and leave the main script's
// absolute path on the process object under a key that only this script reads. Node resolves it
// as it resolves any module (a folder's index, a missing extension) and runs it as the main
// module; start-up waits until this script says that the application's code has loaded.
//
// An environment that the start-up stages did not prepare has no located main script: it runs
// the entry named on its command line, as Node runs its main module, and that code says itself
// when it has loaded (process.markAppLoaded()), if it needs start-up to wait for it.
//
// Parameters: process, require (Node's internal require).

// The runtime put this script's id after the program; the application sees its arguments as given.
process.argv.splice(1, 1);

// Native classes that emit events inherit the emitter methods of this prototype (the module is
// src/bindings/event_emitter.h; the prototype is handed over once per environment).
process._linkedBinding('event_emitter')
  .setEventEmitterPrototype(require('events').EventEmitter.prototype);

// A utility process's standard output and error, when given as pipes, become readable streams on
// its object (`child.stdout`, `child.stderr`), made by this function from the pipes' descriptors
// (kStreamFromDescriptorKey of src/api/utility_process_object.h). Such a stream closes its
// descriptor once read to its end or destroyed.
try {
  process._linkedBinding('brindlex_script_util').setHiddenValue(
    process, 'brindlex:stream-from-descriptor',
    (fd) => new (require('net').Socket)({ fd, readable: true, writable: false }));
} catch {
  // A main-process environment without the runtime's modules (the runtime's own tests).
}

// The network utilities module builds its ClientRequest on Node's streams, which it finds here
// (kStreamModuleKey of src/api/network_utilities_module.h).
try {
  process._linkedBinding('brindlex_script_util').setHiddenValue(
    process, 'brindlex:stream-module', require('stream'));
} catch {
  // An environment without the runtime's modules (the runtime's own tests).
}

const { Module } = require('internal/modules/cjs/loader');
const mainScript = process._applicationMainScript;
delete process._applicationMainScript;

if (typeof mainScript === 'string') {
  try {
    Module.runMain(mainScript);
  } finally {
    // Also when the main script threw: start-up must not wait for code that never loads.
    process.markAppLoaded();
  }
} else {
  const entry = process.argv[1];
  if (entry && !entry.startsWith('-')) {
    process.argv[1] = require('path').resolve(entry);
    Module.runMain(process.argv[1]);
  }
}
