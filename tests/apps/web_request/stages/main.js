// A session's web-request listeners against a loopback server of this app: a navigation and a
// page's fetches pass every stage; a listener cancels one request (the server never sees it),
// redirects another, adds a request header the server echoes, rewrites a response header the page
// reads, sees another origin's CORS preflight, and the completed and error notices carry their
// details. Prints what it saw, then quits.
const http = require('http');
const { app, session, webContents } = require('brindlex');

const giveUp = setTimeout(() => {
  console.log('gave up');
  process.exit(1);
}, 20000);

const served = [];
const server = http.createServer((request, response) => {
  served.push(request.url);
  const send = (status, headers, body) => {
    response.writeHead(status, headers);
    response.end(body);
  };
  switch (request.url) {
    case '/page':
      return send(200, { 'Content-Type': 'text/html' }, '<title>stages</title><p>page</p>');
    case '/echo':
      return send(200, { 'Content-Type': 'text/plain' }, `x-added=${request.headers['x-added']}`);
    case '/hello':
      return send(200, { 'Content-Type': 'text/plain', 'X-Original': 'server' }, 'hello');
    case '/moved':
      return send(302, { Location: '/hello' }, '');
    case '/report':
      return send(200, {
        'Content-Type': 'text/plain',
        'Content-Disposition': "attachment; filename*=UTF-8''r%C3%A9sum%C3%A9.txt",
      }, 'report');
    case '/target':
      return send(200, { 'Content-Type': 'text/plain' }, 'target');
    case '/cors':
      // Another origin's (localhost's) answer, for the page of 127.0.0.1, and its preflight.
      return send(200, {
        'Access-Control-Allow-Origin': request.headers.origin,
        'Access-Control-Allow-Headers': 'x-custom',
        'Content-Type': 'text/plain',
      }, request.method === 'OPTIONS' ? '' : `cors ${request.headers['x-custom']}`);
    default:
      return send(404, { 'Content-Type': 'text/plain' }, 'not found');
  }
});

// What the listeners heard, one line per notice of a URL of this server.
const heard = [];
let origin = '';
const short = (url) => url.startsWith(origin) ? url.slice(origin.length) : url;

function hear(stage) {
  return (details) => {
    if (!details.url.startsWith(origin) || details.url.endsWith('/favicon.ico'))
      return;
    const parts = [`${stage} ${details.method} ${short(details.url)} ${details.resourceType}`];
    if (details.statusCode !== undefined)
      parts.push(`${details.statusCode}`);
    if (details.redirectURL !== undefined)
      parts.push(`-> ${short(details.redirectURL)}`);
    if (details.error !== undefined)
      parts.push(details.error);
    heard.push(parts.join(' '));
  };
}

app.whenReady().then(async () => {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  origin = `http://127.0.0.1:${server.address().port}`;
  const { webRequest } = session.defaultSession;
  console.log(`one object: ${webRequest === session.defaultSession.webRequest} ${webRequest.constructor.name}`);

  const firstDetails = {};
  webRequest.onBeforeRequest({ urls: [`${origin}/*`] }, (details, callback) => {
    const path = short(details.url);
    if (!firstDetails.beforeRequest && path === '/page')
      firstDetails.beforeRequest = details;
    if (path === '/blocked')
      return callback({ cancel: true });
    if (path === '/old')
      return callback({ redirectURL: `${origin}/target` });
    // A synchronous answer that is no object lets the request go on.
    callback(undefined);
  });
  webRequest.onBeforeSendHeaders((details, callback) => {
    if (short(details.url) !== '/echo')
      return callback({});
    firstDetails.sendHeaders = details;
    // Later, from a timer: the request waits for the answer.
    setTimeout(() => callback({ requestHeaders: { ...details.requestHeaders, 'X-Added': 'by the listener' } }), 10);
  });
  webRequest.onHeadersReceived({ urls: [`${origin}/hello`] }, (details, callback) => {
    callback({
      responseHeaders: { ...details.responseHeaders, 'X-Original': ['rewritten'], 'X-Extra': ['one', 'two'] },
    });
  });
  webRequest.onSendHeaders(hear('sent'));
  webRequest.onResponseStarted(hear('started'));
  const redirectIds = new Set();
  webRequest.onBeforeRedirect((details) => {
    hear('redirect')(details);
    if (short(details.url) === '/moved')
      redirectIds.add(details.id);
  });
  webRequest.onCompleted((details) => {
    hear('completed')(details);
    if (details.url.endsWith('/hello') && redirectIds.size)
      redirectIds.add(details.id);
    if (short(details.url) === '/page' && !firstDetails.completed)
      firstDetails.completed = details;
    if (short(details.url) === '/report')
      firstDetails.disposition = details.responseHeaders['Content-Disposition'];
  });
  webRequest.onErrorOccurred(hear('failed'));

  const contents = new webContents.WebContents({ show: false });
  await new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    contents.loadURL(`${origin}/page`);
  });
  const run = (script) => contents.mainFrame.executeJavaScript(script);
  console.log(`blocked: ${await run(`fetch('/blocked').then(() => 'loaded', (e) => e.name)`)}`);
  console.log(`redirected: ${await run(`fetch('/old').then(async (r) => r.redirected + ' ' + r.url.endsWith('/target') + ' ' + await r.text())`)}`);
  console.log(`echoed: ${await run(`fetch('/echo', { method: 'POST', body: 'posted' }).then((r) => r.text())`)}`);
  console.log(`rewritten: ${await run(`fetch('/hello').then(async (r) => r.headers.get('x-original') + ' ' + r.headers.get('x-extra') + ' ' + await r.text())`)}`);
  console.log(`xhr reads: ${await run(`new Promise((resolve) => {
    const xhr = new XMLHttpRequest();
    xhr.open('GET', '/hello');
    xhr.onload = () => resolve(xhr.getResponseHeader('X-Original'));
    xhr.send();
  })`)}`);
  console.log(`server redirect: ${await run(`fetch('/moved').then((r) => r.text())`)}`);
  await run(`fetch('/report').then((r) => r.text())`);
  console.log(`a disposition as listeners see it: ${JSON.stringify(firstDetails.disposition)}`);
  const other = origin.replace('127.0.0.1', 'localhost');
  const preflights = [];
  webRequest.onBeforeRequest({ urls: [`${other}/*`] }, (details, callback) => {
    preflights.push(`${details.method} ${details.url.slice(other.length)} ${details.resourceType}`);
    callback({});
  });
  console.log(`cross-origin: ${await run(`fetch('${other}/cors', { headers: { 'X-Custom': 'sent' } }).then((r) => r.text())`)}; the listener saw ${preflights.join(', ')}`);
  console.log(`served: ${served.join(' ')}`);
  console.log(`a server redirect keeps its id: ${redirectIds.size === 1}`);

  const before = firstDetails.beforeRequest;
  console.log(`before-request details: ${Object.keys(before).join(',')}`);
  console.log(`  ${before.method} ${before.resourceType} id ${typeof before.id} contents ${before.webContentsId === contents.id} frame ${before.frame === contents.mainFrame} referrer "${before.referrer}"`);
  const sending = firstDetails.sendHeaders;
  console.log(`before-send-headers details: ${Object.keys(sending).join(',')}`);
  console.log(`  ${sending.method} ${sending.resourceType} frame ${sending.frame === contents.mainFrame} referrer ${short(sending.referrer)} upload ${sending.uploadData.map((e) => e.type + ':' + e.bytes.toString()).join()} agent ${typeof sending.requestHeaders['User-Agent']}`);
  const completed = firstDetails.completed;
  console.log(`completed details: ${Object.keys(completed).join(',')}`);
  console.log(`  same id ${completed.id === before.id} ip ${completed.ip} cache ${completed.fromCache} line "${completed.statusLine}" type ${JSON.stringify(completed.responseHeaders['Content-Type'])} time ${completed.timestamp >= before.timestamp}`);
  // Notices come in the order of the stages; requests of the page in the order they were made.
  console.log(heard.join('\n'));
  clearTimeout(giveUp);
  app.quit();
});
