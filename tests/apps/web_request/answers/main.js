// What a session's web-request listeners may not do, and what their answers do at the edges: the
// setters' errors leave the stage as it was; answers that cannot be applied throw and the request
// goes on unchanged; a listener that keeps its answer holds only its own request, which its page's
// abort ends (a late answer then does nothing); an answer function called without an answer, or
// twice; a response-headers listener that cancels, redirects or changes the status; filters by
// type; a navigation and a download cancelled; a listener removed. Prints what it saw, then quits.
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { app, session, webContents } = require('brindlex');

const giveUp = setTimeout(() => {
  console.log('gave up');
  process.exit(1);
}, 20000);

const served = [];
const server = http.createServer((request, response) => {
  served.push(request.url);
  if (request.url === '/page') {
    response.writeHead(200, { 'Content-Type': 'text/html' });
    return response.end('<title>answers</title>');
  }
  if (request.url === '/slow') {
    response.writeHead(200, { 'Content-Type': 'text/plain' });
    response.write('first ');
    return setTimeout(() => response.end('second'), 200);
  }
  response.writeHead(200, { 'Content-Type': 'text/plain', 'X-Seen': request.headers['x-mine'] || 'none' });
  response.end(`body of ${request.url}`);
});

const thrown = (fn) => {
  try {
    fn();
    return 'no error';
  } catch (error) {
    return `${error.name}: ${error.message}`;
  }
};

let origin = '';
const short = (url) => url.startsWith(origin) ? url.slice(origin.length) : url;

app.whenReady().then(async () => {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  origin = `http://127.0.0.1:${server.address().port}`;
  const { webRequest } = session.fromPartition('answers');
  const listener = () => {};
  for (const [label, call] of [
    ['no arguments', () => webRequest.onBeforeRequest()],
    ['a string', () => webRequest.onBeforeRequest('listener')],
    ['undefined', () => webRequest.onCompleted(undefined)],
    ['a filter alone', () => webRequest.onBeforeRequest({ urls: [] })],
    ['urls not a list', () => webRequest.onBeforeRequest({ urls: 'http://a/*' }, listener)],
    ['urls holding a number', () => webRequest.onBeforeRequest({ urls: [1] }, listener)],
    ['no urls', () => webRequest.onBeforeRequest({}, listener)],
    ['a pattern that does not parse', () => webRequest.onBeforeRequest({ urls: ['http://ok/*', 'nonsense'] }, listener)],
    ['two that do not parse', () => webRequest.onBeforeRequest({ urls: ['zz', 'http://a'] }, listener)],
    ['an unknown type', () => webRequest.onBeforeRequest({ urls: [], types: ['xhr', 'other'] }, listener)],
    ['a filter, then null', () => webRequest.onBeforeRequest({ urls: ['bad'] }, null)],
    ['a throwing urls getter', () => webRequest.onBeforeRequest({ get urls() { throw new Error('no'); } }, listener)],
    ['types not a list', () => webRequest.onBeforeRequest({ urls: [], types: 'xhr' }, null)],
    ['null alone, twice', () => { webRequest.onBeforeRequest(null); webRequest.onBeforeRequest(null); }],
    ['on another object', () => webRequest.onBeforeRequest.call({}, listener)],
  ]) {
    console.log(`${label}: ${thrown(call)}`);
  }
  console.log(`construct: ${thrown(() => new webRequest.constructor())}`);

  const contents = new webContents.WebContents({ show: false, partition: 'answers' });
  await new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    contents.loadURL(`${origin}/page`);
  });
  const run = (script) => contents.mainFrame.executeJavaScript(script);
  const fetchText = (path, init = '{}') =>
    run(`fetch('${path}', ${init}).then(async (r) => r.status + ' ' + r.headers.get('x-seen') + ' ' + await r.text(), (e) => e.name)`);

  // Answers that cannot be applied: the answer function throws, the request goes on unchanged.
  const answerErrors = [];
  webRequest.onBeforeRequest({ urls: [`${origin}/bad-redirect`, `${origin}/bad-url`] }, (details, callback) => {
    const path = short(details.url);
    const answer = path === '/bad-redirect' ? { redirectURL: 'file:///etc/passwd' } : { redirectURL: 'not a url' };
    answerErrors.push(thrown(() => callback(answer)));
  });
  webRequest.onBeforeSendHeaders({ urls: [`${origin}/bad-name`, `${origin}/bad-value`] }, (details, callback) => {
    const path = short(details.url);
    const headers = path === '/bad-name' ? { 'X Mine': 'a' } : { 'X-Mine': 'a\r\nInjected: yes' };
    answerErrors.push(thrown(() => callback({ requestHeaders: headers })));
  });
  for (const path of ['/bad-redirect', '/bad-url', '/bad-name', '/bad-value'])
    console.log(`${path}: ${await fetchText(path, `{ headers: { 'X-Mine': 'kept' } }`)}`);
  console.log(`answer errors:\n  ${answerErrors.join('\n  ')}`);
  webRequest.onBeforeSendHeaders(null);

  // A listener that keeps its answer: the request waits, the others go on; the page's abort
  // ends it, and the late answer does nothing.
  let kept = null;
  const failures = [];
  webRequest.onErrorOccurred((details) => failures.push(`${short(details.url)} ${details.error}`));
  webRequest.onBeforeRequest({ urls: [`${origin}/held`] }, (details, callback) => { kept = callback; });
  const held = run(`window.held = new AbortController();
    window.heldResult = fetch('/held', { signal: held.signal }).then(() => 'loaded', (e) => e.name); 'started'`);
  console.log(`held: ${await held}; meanwhile ${await fetchText('/other')}`);
  await run(`held.abort()`);
  console.log(`held, aborted: ${await run(`heldResult`)}`);
  await new Promise((resolve) => setTimeout(resolve, 50));
  console.log(`late answer: ${thrown(() => kept({ cancel: false }))}; again: ${thrown(() => kept({}))}`);

  // No answer at all, and an answer given twice.
  webRequest.onBeforeRequest({ urls: [`${origin}/no-answer`, `${origin}/twice`] }, (details, callback) => {
    if (short(details.url) === '/no-answer')
      return answerErrors.splice(0, answerErrors.length, thrown(() => callback()));
    callback({});
    answerErrors.splice(0, answerErrors.length, thrown(() => callback({ cancel: true })));
  });
  console.log(`/no-answer: ${await fetchText('/no-answer')} (${answerErrors[0]})`);
  console.log(`/twice: ${await fetchText('/twice')} (${answerErrors[0]})`);
  webRequest.onBeforeRequest(null);

  // The response-headers stage: cancel, a redirect by Location, a new status; the body that
  // arrived meanwhile is not lost.
  webRequest.onHeadersReceived((details, callback) => {
    const path = short(details.url);
    if (path === '/cancel-response')
      return callback({ cancel: true });
    if (path === '/relocate')
      return callback({ statusLine: 'HTTP/1.1 302 Found', responseHeaders: { Location: `${origin}/relocated` } });
    if (path === '/teapot')
      return callback({ statusLine: 'HTTP/1.1 418 Teapot', responseHeaders: { ...details.responseHeaders, 'X-Seen': 'listener' } });
    if (path === '/status-only')
      return callback({ statusLine: 'HTTP/1.1 500 Nope' });
    if (path === '/to-file')
      return callback({ statusLine: 'HTTP/1.1 302 Found', responseHeaders: { Location: 'file:///etc/passwd' } });
    if (path === '/slow')
      return setTimeout(() => callback({}), 300);
    callback({});
  });
  for (const path of ['/cancel-response', '/relocate', '/teapot', '/status-only', '/to-file', '/slow'])
    console.log(`${path}: ${await fetchText(path)}`);
  webRequest.onHeadersReceived(null);

  // Filters by type: a navigation is a mainFrame, a page's fetch an xhr.
  const types = [];
  webRequest.onCompleted({ urls: [`${origin}/*`], types: ['mainFrame'] }, (details) => types.push(`mainFrame ${short(details.url)}`));
  webRequest.onResponseStarted({ urls: [], types: ['xhr'] }, (details) => types.push(`xhr ${short(details.url)}`));
  await fetchText('/typed');
  await new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    contents.loadURL(`${origin}/page`);
  });
  console.log(`types: ${types.join(', ')}`);
  types.length = 0;
  // A navigation cancelled before it starts fails its load; a download's requests are of type
  // other, and a cancelled one ends interrupted.
  webRequest.onBeforeRequest({ urls: [`${origin}/nav-blocked`, `${origin}/download-blocked`] },
                             (details, callback) => {
    types.push(`${details.resourceType} ${short(details.url)} cancelled`);
    callback({ cancel: true });
  });
  const failedLoad = new Promise((resolve) => contents.once('did-fail-load',
    (event, code, description) => resolve(`${code} ${description}`)));
  const rejected = await contents.loadURL(`${origin}/nav-blocked`).then(() => 'loaded', (e) => e.code);
  console.log(`blocked navigation: ${await failedLoad}, ${rejected}`);
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'brindlex-web-request-'));
  const download = (url) => new Promise((resolve) => {
    session.fromPartition('answers').once('will-download', (event, item) => {
      item.setSavePath(path.join(folder, 'file'));
      item.once('done', (event, state) => resolve(state));
    });
    session.fromPartition('answers').downloadURL(url);
  });
  webRequest.onResponseStarted((details) => types.push(`${details.resourceType} ${short(details.url)}`));
  console.log(`downloads: ${await download(`${origin}/download`)} ${await download(`${origin}/download-blocked`)}`);
  // The failed notice comes after the requester heard of the end.
  await new Promise((resolve) => setTimeout(resolve, 50));
  console.log(`heard: ${types.join(', ')}`);
  for (const method of ['onBeforeRequest', 'onBeforeSendHeaders', 'onHeadersReceived', 'onSendHeaders',
    'onBeforeRedirect', 'onResponseStarted', 'onCompleted', 'onErrorOccurred'])
    webRequest[method](null);
  console.log(`failures: ${failures.join(', ')}`);
  console.log(`removed, a fetch goes straight: ${await fetchText('/straight')}`);
  console.log(`served: ${served.join(' ')}`);
  clearTimeout(giveUp);
  app.quit();
});
