// A page of a scheme the main script serves fetches from that scheme: JSON, a posted body that
// the handler echoes, a 10 MiB body, a redirect, an intercepted https URL, a request whose
// handler never answers until the page aborts it, and a fetch of another (unprivileged) scheme
// it may not read. Prints the page's lines and what the handlers saw, then quits.
const { app, protocol } = require('brindlex');
const { giveUpAfter, runPageCases } = require('../harness.js');

const stopClock = giveUpAfter(30000);

protocol.registerSchemesAsPrivileged([
  { scheme: 'app', privileges: { standard: true, secure: true, supportFetchAPI: true } },
]);

const kBigSize = 10 << 20;
const seen = [];

const PAGE = `<script>
async function line(name, request) {
  try {
    const response = await request();
    const body = await response.text();
    return name + ': ' + response.status + ' ' + response.type + ' ' + (body.length > 40 ? body.length + ' bytes' : JSON.stringify(body)) +
           (response.redirected ? ' from ' + response.url : '');
  } catch (error) {
    return name + ': ' + error.name + ': ' + error.message;
  }
}
async function runCases() {
  const lines = [];
  lines.push(await line('json', async () => { const r = await fetch('app://bundle/data.json'); lines.push('json value: ' + JSON.stringify(await r.clone().json())); return r; }));
  lines.push(await line('posted', () => fetch('app://bundle/echo', {method: 'POST', body: new Blob(['posted bytes'], {type: 'text/x-mine'}), headers: {'X-Mine': 'yes'}})));
  lines.push(await line('big', () => fetch('app://bundle/big')));
  const streamed = await fetch('app://bundle/big');
  let pieces = 0;
  let size = 0;
  for await (const piece of streamed.body) { pieces++; size += piece.length; }
  lines.push('big, as a stream: ' + size + ' bytes in ' + (pieces > 1 ? 'pieces' : 'one piece'));
  lines.push(await line('redirect', () => fetch('app://bundle/moved')));
  lines.push(await line('intercepted https', () => fetch('https://api.invalid/answer')));
  lines.push(await line('missing', () => fetch('app://bundle/nothing')));
  const controller = new AbortController();
  const hanging = line('aborted', () => fetch('app://bundle/hang', {signal: controller.signal}));
  setTimeout(() => controller.abort(), 200);
  lines.push(await hanging);
  const timedOut = await line('timed out', () => fetch('app://bundle/hang', {signal: AbortSignal.timeout(100)}));
  lines.push(timedOut);
  lines.push(await line('another scheme', () => fetch('plain://x/')));
  return lines;
}
</script>`;

function serve(request) {
  const url = new URL(request.url);
  seen.push(`${request.method} ${url.pathname}`);
  switch (url.pathname) {
    case '/index.html':
      return new Response(PAGE, { headers: { 'content-type': 'text/html' } });
    case '/data.json':
      return new Response('{"answer": 42}', { headers: { 'content-type': 'application/json' } });
    case '/echo':
      return request.text().then((text) => new Response(
          `${request.headers.get('content-type')} ${request.headers.get('x-mine')} ${text}`));
    case '/big':
      return new Response(new Uint8Array(kBigSize).fill(0x62));
    case '/moved':
      return new Response(null, { status: 302, headers: { location: 'app://bundle/data.json' } });
    case '/hang':
      // Never answered: the page gives up on it.
      return new Promise(() => {});
    default:
      return new Response('missing', { status: 404 });
  }
}

app.whenReady().then(() => {
  protocol.handle('app', serve);
  protocol.handle('plain', () => new Response('plain answer'));
  protocol.handle('https', (request) => {
    seen.push(`intercepted ${request.url}`);
    return new Response('intercepted', { headers: { 'access-control-allow-origin': '*' } });
  });
  runPageCases('app://bundle/index.html').then((lines) => {
    for (const line of lines) console.log(line);
    console.log(`handlers saw: ${seen.join(', ')}`);
    stopClock();
    app.quit();
  });
});
