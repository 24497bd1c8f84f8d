// What the preload's require reaches: the runtime's module always; Node's modules, and files
// resolved beside this one, only where the page has Node.
const outcome = (load) => {
  try {
    return load();
  } catch (error) {
    return error.code;
  }
};
const fs = outcome(() => typeof require('fs').readFileSync);
const beside = outcome(() => require('./word.json').word);
console.log(`preload: ipc ${typeof require('brindlex').ipc}, fs ${fs}, beside it ${beside}`);
