// A page says the agent its requests send: for each case the main script's server notes the
// User-Agent of the document and of its script, and the page reports navigator.userAgent.
// Prints one line per case, then quits.
const http = require('http');
const { app } = process._linkedBinding('brindlex_application');
const { WebContents } = process._linkedBinding('brindlex_web_contents');

const keepAlive = setInterval(() => {}, 1000);
const giveUp = setTimeout(() => {
  console.log('gave up');
  process.exit(1);
}, 20000);
const kept = [];

// The application's fallback before each page is made; null keeps the runtime's own.
const cases = [
  { name: 'the runtime\'s agent', fallback: null },
  { name: 'the application\'s fallback', fallback: 'Tester/2.5 (checks)' },
];
// What the server saw, by path.
const seen = {};

const server = http.createServer((request, response) => {
  seen[request.url] = request.headers['user-agent'];
  if (request.url === '/page') {
    response.writeHead(200, { 'Content-Type': 'text/html' });
    return response.end('<script src="/script.js"></script>');
  }
  response.writeHead(200, { 'Content-Type': 'text/javascript' });
  response.end('console.log(navigator.userAgent)');
});

function runCase(base, { name, fallback }) {
  return new Promise((resolve) => {
    if (fallback !== null)
      app.userAgentFallback = fallback;
    const page = new WebContents({ show: false });
    kept.push(page);
    page.on('console-message', (event, level, message) => {
      console.log(`${name}: the page's navigator says the document request's agent ` +
                  `${message === seen['/page']}, the script request's ${message === seen['/script.js']}, ` +
                  `the fallback ${fallback === null || message === fallback}`);
      resolve();
    });
    page.loadURL(`${base}/page`);
  });
}

app.whenReady().then(() => {
  server.listen(0, '127.0.0.1', async () => {
    const base = `http://127.0.0.1:${server.address().port}`;
    for (const each of cases)
      await runCase(base, each);
    clearInterval(keepAlive);
    clearTimeout(giveUp);
    server.close();
    app.quit();
  });
});
