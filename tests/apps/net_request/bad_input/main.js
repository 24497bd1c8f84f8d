// What a script request refuses: each row of the table is tried and prints the error it threw
// (or "no error"). Then the upload source of the native request refuses what its rules say.
// Quits at the end.
const http = require('http');
const { app, netUtilities: net } = require('brindlex');

const attempt = (what) => {
  try {
    what();
    return 'no error';
  } catch (error) {
    return `${error.constructor.name}: ${error.message}`;
  }
};

const server = http.createServer((req, res) => {
  req.resume();
  req.on('end', () => res.end(`got ${req.headers['x-number'] ?? 'no header'}`));
});

function refusals() {
  const url = `http://127.0.0.1:${server.address().port}/`;
  const fresh = () => net.request(url);
  const rows = [
    ['no options', () => net.request()],
    ['a number', () => net.request(7)],
    ['a text that is no URL', () => net.request('not a url')],
    ['a scheme nothing serves', () => net.request('gopher://example.com/')],
    ['a method that is no token', () => net.request({ url, method: 'GE T' })],
    ['a redirect mode not in the list', () => net.request({ url, redirect: 'sometimes' })],
    ['a header value with CR LF', () => fresh().setHeader('X-Bad', 'a\r\nInjected: 1')],
    ['a header name with a space', () => fresh().setHeader('Bad Name', 'x')],
    ['a header the runtime sets', () => fresh().setHeader('Content-Length', '3')],
    ['a header without a value', () => fresh().setHeader('X-Empty')],
    ['options headers with LF', () => net.request({ url, headers: { 'X-Bad': 'a\nb' } })],
    ['a write after end', () => { const r = fresh(); r.end(); r.write('late'); }],
    ['a header after the start', () => { const r = fresh(); r.end(); r.setHeader('X-Late', '1'); }],
    ['followRedirect outside a redirect', () => fresh().followRedirect()],
    ['native: options that are no object', () => net.startURLRequest('http://x/')],
    ['native: no URL', () => net.startURLRequest({ method: 'GET' })],
    ['native: an extra header name with a space', () => net.startURLRequest({ url, extraHeaders: { 'a b': 'c' } })],
    ['native: an extra header value with CR', () => net.startURLRequest({ url, extraHeaders: { a: 'b\rc' } })],
    ['native: a partition that names a folder', () => net.startURLRequest({ url, partition: '../x' })],
  ];
  for (const [name, what] of rows)
    console.log(`${name}: ${attempt(what)}`);
}

// An extra header whose value is no text makes the option count as absent: the request goes
// without it.
function numberHeader() {
  return new Promise((resolve) => {
    const loader = net.startURLRequest({
      url: `http://127.0.0.1:${server.address().port}/`, extraHeaders: { 'X-Number': 5 },
    });
    loader.on('data', (event, chunk, resume) => {
      console.log(`a number as a header: ${Buffer.from(chunk)}`);
      resume();
      try {
        resume();
      } catch (error) {
        console.log(`resume again: ${error.constructor.name}: ${error.message}`);
      }
    });
    loader.on('complete', resolve);
  });
}

// The upload source: a text is no chunk, a second write while one waits and a write after done
// are refused; done reports what was accepted.
function uploadSource() {
  return new Promise((resolve) => {
    const loader = net.startURLRequest({
      url: `http://127.0.0.1:${server.address().port}/`,
      method: 'POST',
      body: async (source) => {
        const report = (promise) => promise.then(() => 'written', (error) => error.message);
        console.log(`source: a text: ${await report(source.write('text'))}`);
        const first = report(source.write(new Uint8Array([1, 2, 3])));
        console.log(`source: while one waits: ${await report(source.write(new Uint8Array([4])))}`);
        console.log(`source: the first: ${await first}`);
        source.done();
        console.log(`source: after done: ${await report(source.write(new Uint8Array([5])))}`);
      },
    });
    // The native request hands over the next data only once the last was taken.
    loader.on('data', (event, chunk, resume) => resume());
    loader.on('complete', resolve);
    loader.on('error', (event, name) => { console.log(`source: request error ${name}`); resolve(); });
  });
}

app.whenReady().then(() => server.listen(0, '127.0.0.1', async () => {
  refusals();
  await numberHeader();
  await uploadSource();
  server.close();
  app.quit();
}));
