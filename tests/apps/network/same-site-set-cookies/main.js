// What another site may set: a page of one server (127.0.0.1) loads a script of a second server
// of another site (localhost), whose answer sets a Strict, a Lax and a cookie that names no mode,
// and sends the top frame there; the landing page sets three more the same way and goes on to a
// page of its own site. Prints the Cookie line of each request to the second server, then quits.
const http = require('http');
const { app } = process._linkedBinding('brindlex_application');
const { WebContents } = process._linkedBinding('brindlex_web_contents');

const giveUp = setTimeout(() => {
  console.log('gave up');
  process.exit(1);
}, 20000);
const kept = [];
const sameSiteCookies = (prefix) =>
    [`${prefix}-strict=1; SameSite=Strict`, `${prefix}-lax=1; SameSite=Lax`, `${prefix}-unnamed=1`];

const pages = http.createServer((request, response) => {
  response.writeHead(200, { 'Content-Type': 'text/html' });
  response.end(`<script src="http://localhost:${other.address().port}/script.js"></script>`);
});

const other = http.createServer((request, response) => {
  console.log(`${request.url} carried: ${request.headers.cookie || '(none)'}`);
  switch (request.url) {
    case '/script.js':
      response.writeHead(200, {
        'Content-Type': 'text/javascript',
        'Set-Cookie': sameSiteCookies('script'),
      });
      return response.end(`location.href = "http://localhost:${other.address().port}/landing";`);
    case '/landing':
      response.writeHead(200, {
        'Content-Type': 'text/html',
        'Set-Cookie': sameSiteCookies('landing'),
      });
      return response.end('<script>location.href = "/own";</script>');
    default:
      response.writeHead(200, { 'Content-Type': 'text/html' });
      return response.end('<script>console.log("done")</script>');
  }
});

function listen(server) {
  return new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
}

app.whenReady().then(async () => {
  await Promise.all([listen(pages), listen(other)]);
  const page = new WebContents({ show: false });
  kept.push(page);
  page.on('console-message', () => {
    clearTimeout(giveUp);
    pages.close();
    other.close();
    app.quit();
  });
  page.loadURL(`http://127.0.0.1:${pages.address().port}/`);
});
