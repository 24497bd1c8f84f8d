// Dynamic imports in the main process: the application's own context loads ES modules with
// Node's loader (one that imports a CommonJS module, which Node reads with a WebAssembly parser
// compiled off the thread); a context of the application's own making has no module loader, so
// an import there is refused. Prints both outcomes on one line.
const vm = require('vm');

Promise.all([
  import('./module.mjs').then((module) => module.answer),
  vm.runInNewContext('import("fs")').then(() => 'loaded', (error) => error.code),
]).then((outcomes) => {
  console.log(outcomes.join(' '));
  process._linkedBinding('brindlex_application').app.quit();
});
