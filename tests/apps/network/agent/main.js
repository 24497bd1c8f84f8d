// A page says the agent its requests send: for each case the main script's server notes the
// User-Agent of the document and of its script, and the page reports navigator.userAgent.
// Prints one line per case, then quits.
const http = require('http');
const { app } = process._linkedBinding('brindlex_application');
const { WebContents } = process._linkedBinding('brindlex_web_contents');

const giveUp = setTimeout(() => {
  console.log('gave up');
  process.exit(1);
}, 20000);
const kept = [];

// The application's fallback before each page is made; null keeps the runtime's own. `refused`
// are written first: each must throw and leave the fallback of the case before.
const cases = [
  { name: 'the runtime\'s agent', fallback: null },
  { name: 'the application\'s fallback', fallback: 'Tester/2.5 (checks)' },
  {
    name: 'after refused agents',
    fallback: null,
    refused: ['Tester/3\r\nX-Injected: 1', 'Tester/3\n', 'Tester/3\r', 'Tester/3\0'],
    expected: 'Tester/2.5 (checks)',
  },
];
// What the server saw, by path.
const seen = {};
let injected = false;

const server = http.createServer((request, response) => {
  seen[request.url] = request.headers['user-agent'];
  injected = injected || 'x-injected' in request.headers;
  if (request.url === '/page') {
    response.writeHead(200, { 'Content-Type': 'text/html' });
    return response.end('<script src="/script.js"></script>');
  }
  response.writeHead(200, { 'Content-Type': 'text/javascript' });
  response.end('console.log(navigator.userAgent)');
});

function runCase(base, { name, fallback, refused = [], expected = fallback }) {
  return new Promise((resolve) => {
    if (fallback !== null)
      app.userAgentFallback = fallback;
    for (const agent of refused) {
      try {
        app.userAgentFallback = agent;
        console.log(`${name}: ${JSON.stringify(agent)} was taken`);
      } catch (error) {
        console.log(`${name}: ${JSON.stringify(agent)}: ${error.name}: ${error.message}`);
      }
    }
    const page = new WebContents({ show: false });
    kept.push(page);
    page.on('console-message', (event, level, message) => {
      console.log(`${name}: the page's navigator says the document request's agent ` +
                  `${message === seen['/page']}, the script request's ${message === seen['/script.js']}, ` +
                  `the fallback ${expected === null || message === expected}` +
                  (injected ? ', and a header was injected' : ''));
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
    clearTimeout(giveUp);
    server.close();
    app.quit();
  });
});
