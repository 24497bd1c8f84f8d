// Web-socket handshakes and script-served loads past a session's web-request listeners: a
// listener adds a header to a page's handshake that the server receives, the notices come with
// the web socket's type and the upgrade's end, a cancel fails the socket before the server hears
// of it or once the server accepted, and a redirect answer leaves the handshake to go where it
// asked; a page of a scheme the application serves, and the requests it makes, pass the same
// stages. Prints what it saw, then quits.
const crypto = require('crypto');
const http = require('http');
const { app, protocol, session, webContents } = require('brindlex');

protocol.registerSchemesAsPrivileged([
  { scheme: 'app', privileges: { standard: true, secure: true, supportFetchAPI: true } },
]);

const giveUp = setTimeout(() => {
  console.log('gave up');
  process.exit(1);
}, 20000);

const handshakes = [];
const server = http.createServer((request, response) => {
  response.writeHead(200, { 'Content-Type': 'text/html' });
  response.end('<title>sockets</title>');
});
server.on('upgrade', (request, socket) => {
  // A handshake the listener refuses after the server accepted is dropped by the page's side.
  socket.on('error', () => {});
  handshakes.push(`${request.url} x-token=${request.headers['x-token']}`);
  const accept = crypto.createHash('sha1')
      .update(request.headers['sec-websocket-key'] + '258EAFA5-E914-47DA-95CA-C5AB0DC85B11').digest('base64');
  socket.write('HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n' +
               `Sec-WebSocket-Accept: ${accept}\r\n\r\n`);
  // One text frame, then the server closes.
  socket.write(Buffer.from([0x81, 0x05, ...Buffer.from('hello')]));
  socket.end(Buffer.from([0x88, 0x02, 0x03, 0xe8]));
});

let origin = '';
const short = (url) => url.replace(origin, '').replace(origin.replace('http', 'ws'), 'ws:');
const heard = [];
const hear = (stage) => (details) => {
  if (details.url.endsWith('/favicon.ico'))
    return;
  const parts = [`${stage} ${short(details.url)} ${details.resourceType}`];
  if (details.statusCode !== undefined)
    parts.push(`${details.statusCode}`);
  if (details.error !== undefined)
    parts.push(details.error);
  heard.push(parts.join(' '));
};

app.whenReady().then(async () => {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  origin = `http://127.0.0.1:${server.address().port}`;
  const wsOrigin = origin.replace('http', 'ws');
  const { webRequest } = session.defaultSession;
  const ids = new Set();
  webRequest.onBeforeRequest((details, callback) => {
    if (details.url.endsWith('/refused'))
      return callback({ cancel: true });
    if (details.url.endsWith('/elsewhere'))
      return callback({ redirectURL: `${origin}/not-for-sockets` });
    if (details.url.startsWith('app://bundle/blocked'))
      return callback({ cancel: true });
    callback({});
  });
  webRequest.onBeforeSendHeaders({ urls: ['ws://*/*'] }, (details, callback) => {
    if (details.url.endsWith('/chat'))
      ids.add(details.id);
    callback({ requestHeaders: { ...details.requestHeaders, 'X-Token': 'from the listener' } });
  });
  webRequest.onSendHeaders(hear('sent'));
  webRequest.onResponseStarted(hear('started'));
  webRequest.onHeadersReceived({ urls: ['ws://*/late-refusal'] }, (details, callback) => {
    callback({ cancel: true });
  });
  webRequest.onCompleted((details) => {
    if (details.url.endsWith('/chat'))
      ids.add(details.id);
    hear('completed')(details);
  });
  webRequest.onErrorOccurred(hear('failed'));

  const contents = new webContents.WebContents({ show: false });
  await new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    contents.loadURL(`${origin}/page`);
  });
  const open = (path) => contents.mainFrame.executeJavaScript(`new Promise((resolve) => {
    const events = [];
    const socket = new WebSocket('${wsOrigin}${path}');
    socket.onopen = () => events.push('open');
    socket.onmessage = (event) => events.push('message ' + event.data);
    socket.onerror = () => events.push('error');
    socket.onclose = (event) => { events.push('close ' + event.code); resolve(events.join(', ')); };
  })`);
  console.log(`socket: ${await open('/chat')}`);
  console.log(`one id for the handshake: ${ids.size}`);
  console.log(`refused: ${await open('/refused')}`);
  console.log(`redirect answer: ${await open('/elsewhere')}`);
  console.log(`refused once accepted: ${await open('/late-refusal')}`);
  console.log(`server heard: ${handshakes.join('; ')}`);

  // A scheme the application serves: its navigation and its page's fetches meet the listeners.
  protocol.handle('app', (request) => {
    if (request.url === 'app://bundle/index.html')
      return new Response('<title>bundle</title>', { headers: { 'Content-Type': 'text/html' } });
    return new Response(`served ${request.url}`);
  });
  await new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    contents.loadURL('app://bundle/index.html');
  });
  console.log(`served page: ${contents.getTitle()}`);
  console.log(`served fetch: ${await contents.mainFrame.executeJavaScript(
    `fetch('app://bundle/data').then((r) => r.text())`)}`);
  console.log(`blocked fetch: ${await contents.mainFrame.executeJavaScript(
    `fetch('app://bundle/blocked').then((r) => r.text(), (e) => e.name)`)}`);
  console.log(heard.join('\n'));
  clearTimeout(giveUp);
  app.quit();
});
