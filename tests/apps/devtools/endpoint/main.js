// The debugging endpoint, run with --remote-debugging-port=0: the port file names the port; the
// target list and the version over real HTTP; refused Host headers and origins; a WebSocket client
// written here drives the page (evaluation, a malformed message, a pause read and resumed, a
// reload's events) and the browser target (its targets, a flat session, Browser.close).
const fs = require('fs');
const http = require('http');
const path = require('path');
const { app } = require('brindlex');
const { WebContents } = require('brindlex').webContents;
const { connect } = require('./websocket_client');

const line = (...parts) => console.log(parts.join(' '));

function get(port, target, headers = {}) {
  return new Promise((resolve, reject) => {
    const request = http.get({ host: '127.0.0.1', port, path: target, headers }, (response) => {
      let body = '';
      response.on('data', (chunk) => { body += chunk; });
      response.on('end', () => resolve({ status: response.statusCode, type: response.headers['content-type'], body }));
    });
    request.on('error', reject);
  });
}

async function portFile() {
  const file = path.join(app.getPath('sessionData'), 'DevToolsActivePort');
  for (let i = 0; i < 100 && !fs.existsSync(file); i++)
    await new Promise((resolve) => setTimeout(resolve, 50));
  const [port, browserPath] = fs.readFileSync(file, 'utf8').split('\n');
  return { port: Number(port), browserPath };
}

app.on('will-quit', () => line('will-quit'));

app.whenReady().then(async () => {
  const contents = new WebContents({ show: false });
  await contents.loadURL('data:text/html,<title>endpoint page</title><p>served</p>');
  const { port, browserPath } = await portFile();
  line('port file:', port > 0, browserPath.startsWith('/devtools/browser/'));

  const list = await get(port, '/json/list');
  const targets = JSON.parse(list.body);
  const page = targets.find((target) => target.title === 'endpoint page');
  line('list:', list.status, list.type, targets.length, page.type, page.url.startsWith('data:text/html'),
       page.webSocketDebuggerUrl === `ws://127.0.0.1:${port}/devtools/page/${page.id}`);
  const version = JSON.parse((await get(port, '/json/version')).body);
  line('version:', version['Protocol-Version'], version.webSocketDebuggerUrl === `ws://127.0.0.1:${port}${browserPath}`,
       typeof version['V8-Version']);
  for (const host of ['evil.example', `rebound.example:${port}`, `localhost:${port}`, `127.0.0.1:${port}`, `[::1]:${port}`]) {
    const answer = await get(port, '/json/list', { Host: host });
    line(`host ${host.replace(String(port), 'PORT')}:`, answer.status, answer.status === 200 ? '' : answer.body);
  }
  line('unknown path:', (await get(port, '/json/nothing')).status);

  // A page of some site may not open a socket to the endpoint.
  const foreign = await connect(port, `/devtools/page/${page.id}`, { Origin: 'https://attacker.example' });
  line('origin refused:', foreign.status);
  line('unknown target:', (await connect(port, '/devtools/page/0000')).status);

  const { connection: ws } = await connect(port, `/devtools/page/${page.id}`);
  const title = await ws.command({ id: 1, method: 'Runtime.evaluate', params: { expression: 'document.title' } });
  line('evaluate over the socket:', title.result.result.value);
  ws.send('this is not JSON');
  const malformed = await ws.next((message) => message.error && message.id === undefined);
  line('malformed:', malformed.error.code, malformed.error.message);
  const noMethod = await ws.command({ id: 2 });
  line('no method:', noMethod.error.code, noMethod.error.message);
  const alive = await ws.command({ id: 3, method: 'Runtime.evaluate', params: { expression: '1 + 1' } });
  line('still alive:', alive.result.result.value);

  await ws.command({ id: 4, method: 'Debugger.enable' });
  ws.send({ id: 5, method: 'Runtime.evaluate',
            params: { expression: '(function inner() { const local = 7; debugger; return local * 6; })()' } });
  const paused = await ws.next((message) => message.method === 'Debugger.paused');
  const frame = paused.params.callFrames[0];
  const local = await ws.command({ id: 6, method: 'Debugger.evaluateOnCallFrame',
                                   params: { callFrameId: frame.callFrameId, expression: 'local' } });
  line('paused in', frame.functionName, 'local', local.result.result.value);
  await ws.command({ id: 7, method: 'Debugger.resume' });
  const resumed = await ws.next((message) => message.id === 5);
  line('resumed:', resumed.result.result.value);

  await ws.command({ id: 8, method: 'Page.enable' });
  await ws.command({ id: 9, method: 'Page.reload' });
  const loaded = await ws.next((message) => message.method === 'Page.loadEventFired');
  line('reloaded:', typeof loaded.params.timestamp);
  const tree = await ws.command({ id: 10, method: 'Page.getFrameTree' });
  line('frame tree:', tree.result.frameTree.frame.url.startsWith('data:text/html'));
  ws.close();

  const { connection: browser } = await connect(port, browserPath);
  const all = await browser.command({ id: 1, method: 'Target.getTargets' });
  line('browser targets:', all.result.targetInfos.some((info) => info.targetId === page.id));
  const browserVersion = await browser.command({ id: 2, method: 'Browser.getVersion' });
  line('browser version:', browserVersion.result.protocolVersion);
  const attached = await browser.command({ id: 3, method: 'Target.attachToTarget', params: { targetId: page.id, flatten: true } });
  const sessionId = attached.result.sessionId;
  const inSession = await browser.command({ id: 4, sessionId, method: 'Runtime.evaluate', params: { expression: '"in the session"' } });
  line('flat session:', inSession.result.result.value, inSession.sessionId === sessionId);
  const wrongSession = await browser.command({ id: 5, sessionId: 'nobody', method: 'Runtime.evaluate' });
  line('wrong session:', wrongSession.error.message);
  browser.send({ id: 6, method: 'Browser.close' });
});
