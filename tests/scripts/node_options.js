// Whether Node's options variable reached the script, and whether Node honoured it.
console.log(JSON.stringify({
  preloaded: globalThis.preloaded === true,
  variable: process.env.NODE_OPTIONS ?? null,
}));
