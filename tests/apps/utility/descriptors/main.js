// Children that end every way leave no descriptor behind in the main process: pipes of their
// standard streams, the null device, channels and process handles. One child runs first so that
// what the first launch sets up for good is counted on both sides. Prints the counts, then ends.
const fs = require('fs');
const path = require('path');
const { start } = process._linkedBinding('brindlex_utility_process');

const keepAlive = setInterval(() => {}, 1000);
const openDescriptors = () => fs.readdirSync('/proc/self/fd').length;
const script = (name) => path.join(__dirname, name);

// Resolves once the child has exited and every pipe it was given has been read to its end.
function run(name, stdio, onSpawn) {
  return new Promise((resolve) => {
    const child = start({ scriptPath: script(name), options: { stdio } });
    let ends = 1 + stdio.filter((word) => word === 'pipe').length;
    const done = () => --ends === 0 && resolve();
    child.on('spawn', () => {
      for (const stream of [child.stdout, child.stderr]) {
        if (!stream) continue;
        stream.resume();
        stream.on('close', done);
      }
      if (onSpawn) onSpawn(child);
    });
    child.on('exit', done);
  });
}

// The last handles of an ended child close from the loop's own callbacks.
const settle = () => new Promise((resolve) => setTimeout(resolve, 50));

(async () => {
  await run('talk.js', ['ignore', 'pipe', 'pipe']);
  await settle();
  const before = openDescriptors();
  await run('talk.js', ['ignore', 'pipe', 'pipe']);
  await run('talk.js', ['ignore', 'ignore', 'ignore']);
  await run('busy.js', ['ignore', 'pipe', 'ignore'], (child) => child.kill());
  await run('crash.js', ['ignore', 'pipe', 'pipe']);
  await settle();
  const after = openDescriptors();
  console.log(`descriptors left behind: ${Math.max(0, after - before)}`);
  clearInterval(keepAlive);
  process.exit(0);
})();
