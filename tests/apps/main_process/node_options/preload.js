// Loaded only when the options variable's --require reaches Node.
globalThis.preloaded = true;
