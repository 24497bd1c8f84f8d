// Whether Node's options variable reached the main process, and what of it Node was given.
console.log(JSON.stringify({
  preloaded: globalThis.preloaded === true,
  variable: process.env.NODE_OPTIONS ?? null,
}));
process._linkedBinding('brindlex_application').app.quit();
