// The single-instance lock between two real instances. As "first" (argv[2]) it takes the lock and
// starts a second instance of itself, before it is ready; it listens for the second only once it
// is ready, so the second's message must wait for that. As "second" it asks for the lock with some
// data, says what it got and ends.
const { app } = process._linkedBinding('brindlex_application');
const { spawn } = require('child_process');
const fs = require('fs');
const path = require('path');

const role = process.argv[2];
const data = { nested: { list: [1, 2, 3], text: 'from the second' }, when: new Date(0) };

if (role === 'second') {
  console.log(`second got the lock: ${app.requestSingleInstanceLock(data)}`);
  console.log(`second holds it: ${app.hasSingleInstanceLock()}`);
  process.exit(0);
}

console.log(`first got the lock: ${app.requestSingleInstanceLock()}`);
console.log(`asked again: ${app.requestSingleInstanceLock()}`);
app.releaseSingleInstanceLock();
console.log(`after release: ${app.hasSingleInstanceLock()}`);
console.log(`taken anew: ${app.requestSingleInstanceLock()}`);

const elsewhere = fs.mkdtempSync(path.join(app.getPath('temp'), 'second-'));
const second = spawn(process.execPath, [__dirname, 'second', 'extra argument'], { cwd: elsewhere });
let secondOutput = '';
second.stdout.on('data', (chunk) => (secondOutput += chunk));

let heard = null;
let secondEnded = false;
function finish() {
  if (!heard || !secondEnded)
    return;
  process.stdout.write(secondOutput);
  const [argv, cwd, received] = heard;
  // The main process adds switches of its own to its command line; the given arguments are there.
  const given = argv.filter((arg) => arg === 'second' || arg === 'extra argument');
  console.log(`arguments given to the second: ${JSON.stringify(given)}`);
  console.log(`cwd is where the second ran: ${fs.realpathSync(cwd) === fs.realpathSync(elsewhere)}`);
  console.log(`data: ${JSON.stringify(received)}`);
  console.log(`a date arrives as a date: ${received.when instanceof Date}`);
  fs.rmSync(elsewhere, { recursive: true, force: true });
  app.quit();
}

second.on('exit', () => {
  secondEnded = true;
  finish();
});
app.whenReady().then(() => {
  app.on('second-instance', (event, ...args) => {
    heard = args;
    finish();
  });
});
