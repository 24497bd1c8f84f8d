// XMLHttpRequest in a page against a loopback server: the readyState sequence and the events of
// an asynchronous request (and of its upload), a synchronous one, each response type, a timeout,
// an abort, a network error, the headers another origin exposes, and the standard's errors.
// Prints the page's lines, then quits.
const http = require('http');
const { app } = process._linkedBinding('brindlex_application');
const { giveUpAfter, casesDocument, casesScript, runPageCases } = require('../harness.js');

const stopClock = giveUpAfter(30000);

let pagePort = 0;
let otherPort = 0;
const origin = () => `http://127.0.0.1:${pagePort}`;

function answer(request, response, body) {
  const url = new URL(request.url, origin());
  switch (url.pathname) {
    case '/':
      response.writeHead(200, { 'Content-Type': 'text/html' });
      return response.end(casesDocument({ OTHER: `http://127.0.0.1:${otherPort}` }));
    case '/cases.js':
      response.writeHead(200, { 'Content-Type': 'text/javascript' });
      return response.end(casesScript(__dirname));
    case '/text':
      response.writeHead(200, 'Fine', { 'Content-Type': 'text/plain; charset=utf-8', 'X-Extra': 'one', 'Content-Length': '5' });
      return response.end('héll');
    case '/json':
      response.writeHead(200, { 'Content-Type': 'application/json' });
      return response.end('{"list": [1, 2]}');
    case '/html':
      response.writeHead(200, { 'Content-Type': 'text/html' });
      return response.end('<title>doc</title><p id="p">para</p>');
    case '/echo':
      response.writeHead(200, { 'Content-Type': 'text/plain' });
      return response.end(`${request.method} ${request.headers['content-type']} ${request.headers['x-mine']} ${body}`);
    case '/slow':
      // Never answered before the page gives up on it.
      return;
    case '/exposed':
      response.writeHead(200, { 'Access-Control-Allow-Origin': origin(), 'Access-Control-Expose-Headers': 'X-Shown',
                                'X-Shown': 'yes', 'X-Hidden': 'no', 'Content-Type': 'text/plain' });
      return response.end('exposed');
    case '/denied':
      response.writeHead(200, { 'Content-Type': 'text/plain' });
      return response.end('secret');
    default:
      response.writeHead(404, 'Nope');
      return response.end('missing');
  }
}
function serve(request, response) {
  const chunks = [];
  request.on('data', (chunk) => chunks.push(chunk));
  request.on('end', () => answer(request, response, Buffer.concat(chunks).toString()));
}
const pageServer = http.createServer(serve);
const otherServer = http.createServer(serve);

app.whenReady().then(() => {
  pageServer.listen(0, '127.0.0.1', () => {
    pagePort = pageServer.address().port;
    otherServer.listen(0, '127.0.0.1', () => {
      otherPort = otherServer.address().port;
      runPageCases(`${origin()}/`).then((lines) => {
        for (const line of lines) console.log(line);
        stopClock();
        pageServer.closeAllConnections();
        otherServer.closeAllConnections();
        pageServer.close();
        otherServer.close();
        app.quit();
      });
    });
  });
});
