// A utility process whose script does not exist: an error, then the exit event; the main process
// goes on and can start another one. Prints what it heard, then ends.
const path = require('path');
const { start } = process._linkedBinding('brindlex_utility_process');

const keepAlive = setInterval(() => {}, 1000);
const quiet = { stdio: ['ignore', 'ignore', 'ignore'] };
const missing = start({ scriptPath: path.join(__dirname, 'no-such-script.js'), options: quiet });
missing.on('error', (error) => console.log(`error: ${error.message}`));
missing.on('exit', (code) => {
  console.log(`exit ${code}`);
  const next = start({ scriptPath: path.join(__dirname, 'exits.js') });
  next.on('exit', (nextCode) => {
    console.log(`next exit ${nextCode}`);
    clearInterval(keepAlive);
    process.exit(0);
  });
});

// Options the object refuses.
for (const [what, options] of [
  ['no object', 'script.js'],
  ['args', { scriptPath: 'x.js', args: 'one' }],
  ['env', { scriptPath: 'x.js', options: { env: { A: 1 } } }],
  ['execArgv', { scriptPath: 'x.js', options: { execArgv: [1] } }],
]) {
  try {
    start(options);
    console.log(`${what}: accepted`);
  } catch (error) {
    console.log(`${what}: ${error.constructor.name}: ${error.message}`);
  }
}
