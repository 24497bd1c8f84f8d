// importScripts() runs its scripts in order, synchronously, in this global.
importScripts('/imported.js', 'imported.js');
let failure = '';
try { importScripts('/missing.js'); } catch (e) { failure = `${e.name}`; }
postMessage(`${self.importedTimes} ${failure} ${typeof importScripts}`);
