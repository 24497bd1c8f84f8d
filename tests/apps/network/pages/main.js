// Pages over real HTTP from a server of the main script's own on the loopback address: a
// document reached through a redirect runs a script reached through another, a page behind a
// Basic challenge is let in on the second answer (the first is wrong), and a port nobody listens on fails the load.
// Prints what the main script saw, then quits.
const http = require('http');
const net = require('net');
const { app } = process._linkedBinding('brindlex_application');
const { WebContents } = process._linkedBinding('brindlex_web_contents');

const giveUp = setTimeout(() => {
  console.log('gave up');
  process.exit(1);
}, 20000);
const kept = [];
// What the server saw of the page's request.
let pageUserAgent = '';

const server = http.createServer((request, response) => {
  const send = (status, headers, body) => {
    response.writeHead(status, headers);
    response.end(body);
  };
  switch (request.url) {
    case '/start':
      return send(302, { Location: '/page' }, '');
    case '/page':
      pageUserAgent = request.headers['user-agent'];
      return send(200, { 'Content-Type': 'text/html' },
                  '<script src="/moved.js"></script><p>page</p>');
    case '/moved.js':
      return send(301, { Location: '/script.js' }, '');
    case '/script.js':
      return send(200, { 'Content-Type': 'text/javascript' },
                  `console.log('script ran for ' + location.pathname)`);
    case '/private': {
      const expected = 'Basic ' + Buffer.from('user:secret').toString('base64');
      if (request.headers.authorization === expected)
        return send(200, { 'Content-Type': 'text/html' }, '<script>console.log("welcome")</script>');
      return send(401, { 'WWW-Authenticate': 'Basic realm="Staff"', 'Content-Type': 'text/html' },
                  '<script>console.log("refused")</script>');
    }
    default:
      return send(404, {}, 'gone');
  }
});

// A port that was free a moment ago.
function unusedPort() {
  return new Promise((resolve) => {
    const probe = net.createServer().listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

function finish() {
  clearTimeout(giveUp);
  server.close();
  app.quit();
}

app.whenReady().then(() => {
  server.listen(0, '127.0.0.1', () => {
    const base = `http://127.0.0.1:${server.address().port}`;
    const page = new WebContents({ show: false });
    kept.push(page);
    // Each load goes on to the next once it has finished: first the redirected page, then the
    // private one.
    let loads = 0;
    page.on('did-finish-load', async () => {
      if (++loads === 1) {
        console.log(`the request named the product: ${pageUserAgent.includes('brindlex/')}`);
        page.loadURL(`${base}/private`);
      } else {
        page.loadURL(`http://127.0.0.1:${await unusedPort()}/`);
      }
    });
    page.on('did-redirect-navigation', (event) => {
      console.log(`redirected to ${event.url.slice(base.length)}`);
    });
    page.on('login', (event, details, authInfo, callback) => {
      event.preventDefault();
      console.log(`login for ${details.url.slice(base.length)}: first ${details.firstAuthAttempt}, ` +
                  `${authInfo.scheme} "${authInfo.realm}" at ${authInfo.host}, ` +
                  `challenge header ${details.responseHeaders['www-authenticate'].join()}`);
      if (details.firstAuthAttempt)
        callback('user', 'guess');
      else
        callback('user', 'secret');
    });
    page.on('did-fail-load', (event, errorCode, errorDescription) => {
      console.log(`failed: ${errorCode} ${errorDescription}`);
      finish();
    });
    page.on('console-message', (event, level, message) => {
      console.log(`page said: ${message}`);
    });
    page.loadURL(`${base}/start`);
  });
});
