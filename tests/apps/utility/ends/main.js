// The ways a utility script ends: killed while busy, crashed, an uncaught exception, and a child
// still running when the application quits. Prints one line per child, in a fixed order, then
// quits.
const path = require('path');
const { app } = process._linkedBinding('brindlex_application');
const { start } = process._linkedBinding('brindlex_utility_process');

const keepAlive = setInterval(() => {}, 1000);
const heard = { killed: [], crashed: [], thrown: [] };
const script = (name) => path.join(__dirname, name);

// The application hears of a child that crashed or was killed, after the child's own object.
app.on('child-process-gone', (event, details) => {
  for (const [name, child] of Object.entries(children)) {
    if (details.name === name)
      heard[name].push(`gone ${details.type} ${details.reason} ${details.exitCode}`);
  }
  finish();
});

const children = {};
function track(name, child) {
  children[name] = child;
  child.on('exit', (code) => {
    child.exitCode = code;
    heard[name].push(`exit ${code}`);
    finish();
  });
  return child;
}

const quiet = { stdio: ['ignore', 'ignore', 'ignore'] };
const named = (name, options = {}) => ({ ...options, serviceName: name });
const killed = track('killed', start({ scriptPath: script('busy.js'), options: named('killed') }));
heard.killed.push(`kill before spawn: ${killed.kill()}`);
killed.on('spawn', () => heard.killed.push(`kill: ${killed.kill()}`));
track('crashed', start({ scriptPath: script('crash.js'), options: named('crashed', quiet) }));
track('thrown', start({ scriptPath: script('throw.js'), options: named('thrown', quiet) }));

// Two ends for each of the first two (exit and child-process-gone), one for the third.
let pending = 5;
function finish() {
  if (--pending > 0) return;
  for (const [name, lines] of Object.entries(heard)) console.log(`${name}: ${lines.join(', ')}`);
  // Still running when the application quits: it ends with the main loop, with code 0.
  const lingering = start({ scriptPath: script('busy.js') });
  lingering.on('spawn', () => {
    lingering.on('exit', (code) => console.log(`lingering: exit ${code}`));
    clearInterval(keepAlive);
    app.quit();
  });
}
