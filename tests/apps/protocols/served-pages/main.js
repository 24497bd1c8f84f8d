// Pages of a scheme the main script serves itself: the scheme is made privileged before the
// application is ready (and can no longer be after), then handle() serves a document whose
// script comes from the same scheme and a 10 MiB document streamed chunk by chunk; the legacy
// register forms answer as they did, with their warnings. Prints what it saw, then quits.
const { app, protocol, webContents } = require('brindlex');

const giveUp = setTimeout(() => {
  console.log('gave up');
  process.exit(1);
}, 20000);

const warnings = [];
process.on('warning', (warning) => warnings.push(warning.name));

protocol.registerSchemesAsPrivileged([
  { scheme: 'app', privileges: { standard: true, secure: true, supportFetchAPI: true } },
  { scheme: 'plain' },
]);
console.log(`standard schemes: ${protocol.getStandardSchemes().join()}`);
const throwing = { get scheme() { throw new Error('no scheme'); } };
const refused = {
  'code cache alone': [{ scheme: 'x', privileges: { codeCache: true } }],
  'a string': 'app',
  'a good entry, then a bad one': [{ scheme: 'fine' }, { scheme: 3 }],
  'a throwing getter': [throwing],
};
for (const [name, bad] of Object.entries(refused)) {
  try {
    protocol.registerSchemesAsPrivileged(bad);
    console.log(`accepted ${name}`);
  } catch (error) {
    console.log(`refused ${name}: ${error.message}`);
  }
}

const kBigSize = 10 << 20;
const kChunk = 1 << 16;

// A document of kBigSize bytes whose script, at its end, tells how long the text before it was.
function bigDocument() {
  const tail = '<script>console.log("big text " + document.body.textContent.length)</script>';
  const filler = kBigSize - '<body>'.length - tail.length;
  let sent = 0;
  return new ReadableStream({
    pull(controller) {
      if (sent === 0) {
        controller.enqueue(new TextEncoder().encode('<body>'));
      }
      const size = Math.min(kChunk, filler - sent);
      if (size > 0) {
        controller.enqueue(new Uint8Array(size).fill(0x61));
        sent += size;
        return;
      }
      controller.enqueue(new TextEncoder().encode(tail));
      controller.close();
    },
  });
}

function serve(request) {
  const { pathname } = new URL(request.url);
  switch (pathname) {
    case '/index.html':
      return new Response('<title>served</title><script src="app://bundle/script.js"></script>',
                          { headers: { 'content-type': 'text/html' } });
    case '/script.js':
      return new Response('console.log("script ran at " + location.href)',
                          { headers: { 'content-type': 'text/javascript' } });
    case '/big.html':
      return new Response(bigDocument(), { headers: { 'content-type': 'text/html' } });
    case '/moved':
      return Response.redirect('app://bundle/index.html', 302);
    default:
      return new Response('missing', { status: 404 });
  }
}

app.whenReady().then(async () => {
  try {
    protocol.registerSchemesAsPrivileged([]);
  } catch (error) {
    console.log(`after ready: ${error.message}`);
  }
  protocol.handle('app', serve);
  try {
    protocol.handle('app', serve);
  } catch (error) {
    console.log(`handled twice: ${error.message}`);
  }
  console.log(`registered: ${protocol.isProtocolRegistered('app')}, ` +
              `intercepted: ${protocol.isProtocolIntercepted('app')}`);
  console.log(`handled: ${await protocol.isProtocolHandled('app')} ` +
              `${await protocol.isProtocolHandled('https')} ${await protocol.isProtocolHandled('nope')}`);
  // The legacy forms: a completion function hears the outcome, and warns.
  protocol.registerStringProtocol('legacy', (request, respond) => respond('x'), (error) => {
    console.log(`legacy register: ${error}`);
  });
  protocol.registerStringProtocol('legacy', (request, respond) => respond('x'), (error) => {
    console.log(`legacy register again: ${error.message}`);
  });
  console.log(`unregister twice: ${protocol.unregisterProtocol('legacy')} ` +
              `${protocol.unregisterProtocol('legacy')}`);
  try {
    protocol.registerStringProtocol('legacy', 'not a function');
  } catch (error) {
    console.log(`${error.name}: ${error.message}`);
  }
  try {
    new protocol.Protocol();
  } catch (error) {
    console.log(`new Protocol: ${error.message}`);
  }

  // An intercepted https scheme never reaches the network; a stream answers as it produces;
  // a second answer is ignored; a header with a line break fails the request.
  protocol.handle('https', (request) => new Response(
    `<script>console.log("intercepted " + location.host)</script>`,
    { headers: { 'content-type': 'text/html' } }));
  protocol.registerStreamProtocol('streamed', (request, respond) => {
    const { Readable } = require('stream');
    const parts = ['<script>console.log(', '"streamed"', ')</script>'].map((part) => Buffer.from(part));
    respond({ statusCode: 200, data: Readable.from(parts, { objectMode: false }) });
  });
  protocol.registerStringProtocol('twice', (request, respond) => {
    respond({ data: '<script>console.log("first answer")</script>' });
    respond({ data: '<script>console.log("second answer")</script>' });
  });
  protocol.registerStringProtocol('smuggled', (request, respond) => {
    respond({ data: 'x', headers: { 'X-A': 'one\r\nSet-Cookie: a=1' } });
  });
  const page = new webContents.WebContents({ show: false });
  const loads = ['app://bundle/moved', 'app://bundle/big.html', 'https://example.invalid/',
                 'streamed://s/', 'twice://t/', 'smuggled://x/'];
  page.on('console-message', (event, level, message) => console.log(`page said: ${message}`));
  page.on('did-finish-load', () => {
    console.log(`loaded ${page.getURL()}: ${page.getTitle()}`);
    const next = loads.shift();
    if (next)
      page.loadURL(next);
  });
  page.on('did-fail-load', (event, code, description, url) => {
    console.log(`failed ${url}: ${code} ${description}`);
    console.log(`standard schemes: ${protocol.getStandardSchemes().join()}`);
    console.log(`warnings: ${warnings.join()}`);
    clearTimeout(giveUp);
    app.quit();
  });
  page.loadURL('app://bundle/index.html');
});
