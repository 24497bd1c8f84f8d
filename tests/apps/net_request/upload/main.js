// Uploads: 20 MiB written in chunks with chunked encoding streams to a loopback server that echoes
// it, and the echo read back hashes as what was written; the writes wait for drain, so the
// request never holds much of the body at once. A short body without chunked encoding goes with
// its length. A body stream that fails fails the request with its error. Prints, then quits.
const crypto = require('crypto');
const http = require('http');
const { pipeline, Readable } = require('stream');
const { app, netUtilities: net } = require('brindlex');

const kTotal = 20 * 1024 * 1024;
const kChunk = 256 * 1024;

const server = http.createServer((req, res) => {
  if (req.url === '/echo') {
    res.writeHead(200, {
      'Content-Type': 'application/octet-stream',
      'X-Transfer-Encoding': req.headers['transfer-encoding'] ?? 'none',
      'X-Length': req.headers['content-length'] ?? 'none',
    });
    req.pipe(res);
    return;
  }
  if (req.url === '/count') {
    let count = 0;
    req.on('data', (chunk) => { count += chunk.length; });
    req.on('end', () => res.end(`server got ${count} bytes`));
    req.on('error', () => {});
    return;
  }
  res.writeHead(404);
  res.end();
});

const steps = [chunkedEcho, shortBody, failingStream];
function next() {
  const step = steps.shift();
  if (!step) {
    server.close();
    return app.quit();
  }
  step();
}

function chunkedEcho() {
  const request = net.request({ method: 'POST', url: `http://127.0.0.1:${server.address().port}/echo` });
  request.chunkedEncoding = true;
  const sent = crypto.createHash('sha256');
  const received = crypto.createHash('sha256');
  let receivedBytes = 0;
  let waitedForDrain = 0;
  request.on('response', (response) => {
    console.log(`echo: ${response.statusCode} transfer-encoding ${response.headers['x-transfer-encoding']}`);
    response.on('data', (chunk) => {
      received.update(chunk);
      receivedBytes += chunk.length;
    });
    response.on('end', () => {
      console.log(`echoed ${receivedBytes} bytes; same hash: ${received.digest('hex') === sentDigest}`);
      console.log(`the writes waited for drain: ${waitedForDrain > 0}`);
    });
  });
  request.on('close', next);
  let sentDigest;
  let offset = 0;
  const write = () => {
    while (offset < kTotal) {
      const chunk = crypto.randomBytes(kChunk);
      sent.update(chunk);
      offset += chunk.length;
      if (offset >= kTotal) {
        sentDigest = sent.digest('hex');
        request.end(chunk);
        return;
      }
      if (!request.write(chunk)) {
        ++waitedForDrain;
        request.once('drain', write);
        return;
      }
    }
  };
  write();
}

function shortBody() {
  const request = net.request({ method: 'PUT', url: `http://127.0.0.1:${server.address().port}/echo` });
  request.write('hello, ');
  request.end('server');
  request.on('response', (response) => {
    let text = '';
    response.on('data', (chunk) => { text += chunk; });
    response.on('end', () => console.log(`short body: ${text} (length ${response.headers['x-length']}, ` +
                                         `transfer-encoding ${response.headers['x-transfer-encoding']})`));
  });
  request.on('close', next);
}

function failingStream() {
  const request = net.request({ method: 'POST', url: `http://127.0.0.1:${server.address().port}/count` });
  request.chunkedEncoding = true;
  let sentOnce = false;
  const source = new Readable({
    read() {
      if (!sentOnce) {
        sentOnce = true;
        this.push(Buffer.alloc(1000, 1));
        return;
      }
      setTimeout(() => this.destroy(new Error('the disk went away')), 50);
    },
  });
  request.on('error', (error) => console.log(`failing stream: request error: ${error.message}`));
  request.on('response', () => console.log('failing stream: unexpected response'));
  request.on('close', next);
  pipeline(source, request, () => {});
}

app.whenReady().then(() => server.listen(0, '127.0.0.1', next));
