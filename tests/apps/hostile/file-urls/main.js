// A remote page reaches for local files: an iframe of a descriptor of the main process (whose
// read would never end), an iframe redirected to a file by its server, and its top frame sent to a
// file. Each load fails as not allowed, with a console message, and the main process goes on; the
// application's own loads of a FIFO and of a file page that frames a file still go as they should.
// Prints what the contents object saw, then quits.
const { execFileSync } = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { app } = process._linkedBinding('brindlex_application');
const { WebContents } = process._linkedBinding('brindlex_web_contents');

const keepAlive = setInterval(() => {}, 1000);
const giveUp = setTimeout(() => {
  console.log('gave up');
  process.exit(1);
}, 20000);
const kept = [];
const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'file-urls-'));
const fifo = path.join(folder, 'fifo');
execFileSync('mkfifo', [fifo]);

const server = http.createServer((request, response) => {
  const html = (body) => {
    response.writeHead(200, { 'Content-Type': 'text/html' });
    response.end(body);
  };
  switch (request.url) {
    case '/frames':
      return html('<iframe src="file:///proc/self/fd/4"></iframe><iframe src="/to-file"></iframe>');
    case '/to-file':
      response.writeHead(302, { Location: `file://${__filename}` });
      return response.end();
    case '/top':
      return html(`<script>location.href = ${JSON.stringify('file://' + __filename)}</script>`);
    default:
      response.writeHead(404);
      return response.end();
  }
});

function finish() {
  clearInterval(keepAlive);
  clearTimeout(giveUp);
  server.close();
  fs.rmSync(folder, { recursive: true, force: true });
  app.quit();
}

app.whenReady().then(() => {
  server.listen(0, '127.0.0.1', () => {
    const base = `http://127.0.0.1:${server.address().port}`;
    const shown = (url) => url.replace(base, '').replace(`file://${__dirname}`, 'file://<app>')
                              .replace(`file://${folder}`, 'file://<folder>');
    const steps = [
      () => page.loadURL(`${base}/frames`),
      () => page.loadURL(`${base}/top`),
      () => page.loadURL(`file://${fifo}`),
      () => page.loadURL(`file://${path.join(__dirname, 'own.html')}`),
    ];
    const next = () => {
      const step = steps.shift();
      if (step)
        step();
      else
        finish();
    };
    const page = new WebContents({ show: false });
    kept.push(page);
    page.on('console-message', (event, level, message) => console.log(`page said: ${shown(message)}`));
    page.on('did-fail-load', (event, code, description, url, isMainFrame) => {
      console.log(`${isMainFrame ? 'page' : 'frame'} failed: ${shown(url)} ${code} ${description}`);
      if (isMainFrame)
        next();
    });
    page.on('did-finish-load', () => {
      console.log(`loaded: ${shown(page.getURL())}`);
      if (!page.getURL().endsWith('/top'))
        next();
    });
    next();
  });
});
