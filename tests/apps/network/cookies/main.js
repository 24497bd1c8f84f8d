// A page's cookies go back to the main script's server: a redirect sets one (beside a secure one
// that http: may not set), the document sets an HttpOnly one, and its script's request carries
// both. Prints the Cookie line of each request the server saw, then quits.
const http = require('http');
const { app } = process._linkedBinding('brindlex_application');
const { WebContents } = process._linkedBinding('brindlex_web_contents');

const giveUp = setTimeout(() => {
  console.log('gave up');
  process.exit(1);
}, 20000);
const kept = [];

const server = http.createServer((request, response) => {
  console.log(`${request.url} carried: ${request.headers.cookie || '(none)'}`);
  switch (request.url) {
    case '/start':
      response.writeHead(302, { Location: '/page', 'Set-Cookie': ['hop=1', 'over_http=1; Secure'] });
      return response.end();
    case '/page':
      response.writeHead(200, { 'Content-Type': 'text/html', 'Set-Cookie': 'page=2; HttpOnly' });
      return response.end('<script src="/script.js"></script>');
    default:
      response.writeHead(200, { 'Content-Type': 'text/javascript' });
      return response.end('console.log("done")');
  }
});

app.whenReady().then(() => {
  server.listen(0, '127.0.0.1', () => {
    const page = new WebContents({ show: false });
    kept.push(page);
    page.on('console-message', () => {
      clearTimeout(giveUp);
      server.close();
      app.quit();
    });
    page.loadURL(`http://127.0.0.1:${server.address().port}/start`);
  });
});
