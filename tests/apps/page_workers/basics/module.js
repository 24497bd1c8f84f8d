// A module worker: its imports come through the page's origin too.
import { twice } from './module_helper.js';
postMessage(`module: ${twice(21)} ${typeof importScripts} ${(() => { try { importScripts('imported.js'); return 'none'; } catch (e) { return e.name; } })()}`);
