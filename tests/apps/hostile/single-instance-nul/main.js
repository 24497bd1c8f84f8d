// Messages to the holder of the single-instance lock, written to its socket as a later instance
// (or any program of the same user) could: a working folder with a NUL in it is refused whole,
// never cut short at the NUL and handed on as another folder; a well-formed one is heard. Prints
// the holder's answer to each and the folders the application heard, then quits.
const net = require('net');
const path = require('path');
const { app } = process._linkedBinding('brindlex_application');

const keepAlive = setInterval(() => {}, 1000);
const giveUp = setTimeout(() => {
  console.log('gave up');
  process.exit(1);
}, 20000);

function sized(bytes) {
  const size = Buffer.alloc(4);
  size.writeUInt32LE(bytes.length);
  return Buffer.concat([size, bytes]);
}

// "BXSI", version 1, the payload's size, then the payload: the arguments, the folder, the data.
function message(folder) {
  const count = Buffer.alloc(4);
  count.writeUInt32LE(1);
  const payload = Buffer.concat([count, sized(Buffer.from('brindlex')), sized(Buffer.from(folder)),
                                 sized(Buffer.alloc(0))]);
  const header = Buffer.alloc(8);
  header.writeUInt32LE(1, 0);
  header.writeUInt32LE(payload.length, 4);
  return Buffer.concat([Buffer.from('BXSI'), header, payload]);
}

function send(bytes) {
  return new Promise((resolve) => {
    const socket = net.createConnection(
        path.join(app.getPath('userData'), 'SingleInstance', 'socket'));
    let answer = '';
    socket.on('data', (chunk) => (answer += chunk));
    socket.on('error', () => {});
    socket.on('close', () => resolve(answer ? `answered ${answer}` : 'closed without an answer'));
    socket.write(bytes);
  });
}

const heard = [];
app.on('second-instance', (event, argv, cwd) => heard.push(JSON.stringify(cwd)));
console.log(`took the lock: ${app.requestSingleInstanceLock()}`);
app.whenReady().then(async () => {
  console.log(`a folder with a NUL: ${await send(message('/etc\0/home/user'))}`);
  console.log(`a plain folder: ${await send(message('/home/user'))}`);
  console.log(`folders heard: ${heard.join(' ')}`);
  clearInterval(keepAlive);
  clearTimeout(giveUp);
  app.quit();
});
