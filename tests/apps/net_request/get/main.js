// A script request reads a streamed answer from a loopback server: the headers it set reach the
// server, the response's status, headers and raw headers come back, and the body arrives in pieces
// before the server has finished sending it. Then a request aborted in the middle of its body
// ends with abort and close and no further data. Prints what it saw, then quits.
const http = require('http');
const { app, netUtilities: net } = require('brindlex');

let releaseRest;
const server = http.createServer((req, res) => {
  if (req.url === '/stream') {
    res.writeHead(200, { 'Content-Type': 'text/plain', 'X-Seen': req.headers['x-trace'] ?? 'none' });
    res.write('first part;');
    // The rest waits until the client said it has the first part: the body streams.
    releaseRest = () => res.end('second part');
    return;
  }
  if (req.url === '/endless') {
    res.writeHead(200, { 'Content-Type': 'application/octet-stream' });
    const timer = setInterval(() => res.write(Buffer.alloc(16 * 1024, 7)), 5);
    res.on('close', () => { clearInterval(timer); console.log('server: the aborted request closed'); finish(); });
    return;
  }
  res.writeHead(404);
  res.end('missing');
});

let pending = 2;
function finish() {
  if (--pending === 0) {
    server.close();
    app.quit();
  }
}

function get() {
  const request = net.request({ url: `http://127.0.0.1:${server.address().port}/stream` });
  request.setHeader('X-Trace', 'abc');
  console.log(`getHeader: ${request.getHeader('x-trace')}`);
  request.on('response', (response) => {
    console.log(`status: ${response.statusCode} ${response.statusMessage} HTTP/${response.httpVersion}`);
    console.log(`headers: ${response.headers['content-type']} ${response.headers['x-seen']}`);
    console.log(`raw headers name the server's: ${response.rawHeaders.includes('X-Seen')}`);
    let text = '';
    response.on('data', (chunk) => {
      text += chunk;
      if (text === 'first part;') {
        console.log('the first part came before the server ended');
        releaseRest();
      }
    });
    response.on('end', () => console.log(`body: ${text}`));
  });
  request.on('finish', () => console.log('request finish'));
  request.on('close', () => {
    console.log('request close');
    abortMidBody();
  });
  request.end();
}

function abortMidBody() {
  const request = net.request(`http://127.0.0.1:${server.address().port}/endless`);
  let received = 0;
  let afterAbort = 0;
  request.on('response', (response) => {
    response.on('data', (chunk) => {
      if (request._aborted)
        afterAbort += chunk.length;
      received += chunk.length;
      if (received >= 64 * 1024 && !request._aborted)
        request.abort();
    });
    response.on('aborted', () => console.log('response aborted'));
  });
  request.on('abort', () => console.log('request abort'));
  request.on('error', (error) => console.log(`unexpected error: ${error.message}`));
  request.on('close', () => {
    setTimeout(() => {
      console.log(`request close; data after abort: ${afterAbort}`);
      finish();
    }, 200);
  });
  request.end();
}

app.whenReady().then(() => server.listen(0, '127.0.0.1', get));
