// SameSite cookies of "localhost" as pages of another site (127.0.0.1) reach it: a page of
// localhost sets a Strict, a Lax and a cookie that names no mode; a page of 127.0.0.1 loads a
// script of localhost, and that script sends its top frame to localhost. Prints the Cookie line of
// each request to localhost, then quits.
const http = require('http');
const { app } = process._linkedBinding('brindlex_application');
const { WebContents } = process._linkedBinding('brindlex_web_contents');

const giveUp = setTimeout(() => {
  console.log('gave up');
  process.exit(1);
}, 20000);
const kept = [];
let port = 0;

const server = http.createServer((request, response) => {
  if (request.headers.host.startsWith('localhost'))
    console.log(`${request.url} carried: ${request.headers.cookie || '(none)'}`);
  switch (request.url) {
    case '/set':
      response.writeHead(200, {
        'Content-Type': 'text/html',
        'Set-Cookie': ['strict=1; SameSite=Strict', 'lax=1; SameSite=Lax', 'unspecified=1'],
      });
      return response.end('<script>console.log("set")</script>');
    case '/other-site':
      response.writeHead(200, { 'Content-Type': 'text/html' });
      return response.end(`<script src="http://localhost:${port}/script.js"></script>`);
    case '/script.js':
      response.writeHead(200, { 'Content-Type': 'text/javascript' });
      return response.end(`location.href = "http://localhost:${port}/landed";`);
    default:
      response.writeHead(200, { 'Content-Type': 'text/html' });
      return response.end('<script>console.log("landed")</script>');
  }
});

app.whenReady().then(() => {
  server.listen(0, '127.0.0.1', () => {
    port = server.address().port;
    const page = new WebContents({ show: false });
    kept.push(page);
    page.on('console-message', (event, level, message) => {
      if (message === 'set') {
        page.loadURL(`http://127.0.0.1:${port}/other-site`);
        return;
      }
      clearTimeout(giveUp);
      server.close();
      app.quit();
    });
    page.loadURL(`http://localhost:${port}/set`);
  });
});
