// Remote debugging over a pipe: this application starts a second one with
// --remote-debugging-pipe and descriptors 3 and 4 as the pipe, and drives it as a client would
// (NUL-ended JSON messages): the browser target's targets, a flat session that evaluates in the
// child's page, then Browser.close, which ends the child. A second child ends when the pipe's
// client end closes; a child started with the switch but without the descriptors runs on without
// a pipe.
const path = require('path');
const { spawn } = require('child_process');
const { app } = require('brindlex');

const line = (...parts) => console.log(parts.join(' '));
const childApp = path.join(__dirname, 'child');

function startChild(withPipe = true) {
  const child = spawn(process.execPath, ['--remote-debugging-pipe', childApp], {
    stdio: withPipe ? ['ignore', 'pipe', 'pipe', 'pipe', 'pipe'] : ['ignore', 'pipe', 'pipe'],
  });
  child.output = '';
  child.stdout.on('data', (data) => { child.output += data; });
  child.stderr.on('data', () => {});
  child.exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
  if (!withPipe)
    return child;
  let buffer = '';
  const waiters = [];
  const messages = [];
  child.stdio[4].on('data', (data) => {
    buffer += data;
    let end;
    while ((end = buffer.indexOf('\0')) >= 0) {
      const message = JSON.parse(buffer.slice(0, end));
      buffer = buffer.slice(end + 1);
      const waiter = waiters.findIndex((w) => w.accept(message));
      if (waiter >= 0) waiters.splice(waiter, 1)[0].done(message);
      else messages.push(message);
    }
  });
  child.command = (message) => {
    child.stdio[3].write(JSON.stringify(message) + '\0');
    const accept = (reply) => reply.id === message.id && reply.sessionId === message.sessionId;
    const index = messages.findIndex(accept);
    if (index >= 0) return Promise.resolve(messages.splice(index, 1)[0]);
    return new Promise((done) => waiters.push({ accept, done }));
  };
  return child;
}

async function childReady(child) {
  for (let i = 0; i < 200 && !child.output.includes('child ready'); i++)
    await new Promise((resolve) => setTimeout(resolve, 50));
}

async function pageTarget(child) {
  await childReady(child);
  for (let i = 0; i < 100; i++) {
    const { result } = await child.command({ id: 100 + i, method: 'Target.getTargets' });
    const page = result.targetInfos.find((info) => info.title === 'piped page');
    if (page) return page;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  return null;
}

app.whenReady().then(async () => {
  const child = startChild();
  const page = await pageTarget(child);
  line('target over the pipe:', page.type, page.title);
  const attached = await child.command({ id: 1, method: 'Target.attachToTarget', params: { targetId: page.targetId, flatten: true } });
  const { sessionId } = attached.result;
  const evaluated = await child.command({ id: 2, sessionId, method: 'Runtime.evaluate', params: { expression: 'document.title.toUpperCase()' } });
  line('evaluated in the session:', evaluated.result.result.value);
  const version = await child.command({ id: 3, method: 'Browser.getVersion' });
  line('version:', version.result.protocolVersion);
  child.stdio[3].write(JSON.stringify({ id: 4, method: 'Browser.close' }) + '\0');
  line('closed by Browser.close:', await child.exited, JSON.stringify(child.output));

  const second = startChild();
  await pageTarget(second);
  second.stdio[3].end();
  line('closed with the pipe:', await second.exited, JSON.stringify(second.output));

  const third = startChild(false);
  await childReady(third);
  line('without the descriptors:', third.exitCode === null ? 'running' : third.exitCode, JSON.stringify(third.output));
  third.kill();
  await third.exited;
  app.quit();
});
