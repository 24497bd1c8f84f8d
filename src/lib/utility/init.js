'use strict';

// The main script of a utility process that runs application script: runs the script the process
// was started for, as Node runs its main module, with the process's arguments after the program.
//
// Parameters: process, require (Node's internal require).

// The runtime put this script's id after the program; the script sees its arguments as given.
process.argv.splice(1, 1);

// Native classes that emit events inherit the emitter methods of this prototype (the module is
// src/bindings/event_emitter.h; the prototype is handed over once per environment).
process._linkedBinding('event_emitter')
  .setEventEmitterPrototype(require('events').EventEmitter.prototype);

// The network utilities module builds its ClientRequest on Node's streams, which it finds here
// (kStreamModuleKey of src/api/network_utilities_module.h).
try {
  process._linkedBinding('brindlex_script_util').setHiddenValue(
    process, 'brindlex:stream-module', require('stream'));
} catch {
  // An environment without the runtime's modules (the runtime's own tests).
}

// kEntryScriptKey of src/utility/utility_script_service.h.
const kEntryScriptKey = 'brindlex:entry-script';
// kExitCodeScriptNotFound of src/common/exit_codes.h.
const kExitCodeScriptNotFound = 66;

const path = require('path');
const { Module } = require('internal/modules/cjs/loader');

// The script the service started the process for. An environment made without the service (the
// runtime's own tests, which may lack its modules too) runs the entry named after the program.
let entry;
try {
  entry = process._linkedBinding('brindlex_script_util').getHiddenValue(process, kEntryScriptKey);
} catch {
  // No script utility module: not a process the service started.
}

if (typeof entry === 'string') {
  // Resolved as Node resolves its main module (a folder's index, a missing extension, archives).
  let entryPath;
  try {
    if (!entry) throw new Error('no script');
    entryPath = Module._resolveFilename(path.resolve(entry), null, true);
  } catch {
    process._rawDebug(`brindlex: the utility script cannot be found: ${entry || '(none given)'}`);
    process.exit(kExitCodeScriptNotFound);
  }
  if (entryPath !== undefined)
    Module.runMain(entryPath);
} else {
  const fallback = process.argv[1];
  if (fallback && !fallback.startsWith('-')) {
    process.argv[1] = path.resolve(fallback);
    Module.runMain(process.argv[1]);
  }
}
