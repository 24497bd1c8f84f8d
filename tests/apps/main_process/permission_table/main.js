// The permission table from the main script: the same page, once from the application's folder
// and once from a server of the main script's own (a remote origin), asks for the microphone
// under each kind of request handler. Prints what each page was told, then quits.
const fs = require('fs');
const http = require('http');
const path = require('path');
const { app } = process._linkedBinding('brindlex_application');
const { WebContents } = process._linkedBinding('brindlex_web_contents');
const permissions = process._linkedBinding('brindlex_session_permissions');

const giveUp = setTimeout(() => {
  console.log('gave up');
  process.exit(1);
}, 90000);

const handlers = [
  ['no handler', null],
  ['grants', (contents, permission, callback) => callback(true)],
  ['denies', (contents, permission, callback) => callback(false)],
  ['grants later', (contents, permission, callback) => setTimeout(() => callback(true), 20)],
  ['throws', () => { throw new Error('the handler broke'); }],
  ['answers a text', (contents, permission, callback) => {
    try {
      callback('yes');
    } catch (error) {
      console.log(`  the callback threw ${error.name}`);
    }
  }],
];

const page = fs.readFileSync(path.join(__dirname, 'page.html'));
const server = http.createServer((request, response) => {
  response.writeHead(200, { 'Content-Type': 'text/html' });
  response.end(page);
});

app.whenReady().then(() => {
  server.listen(0, '127.0.0.1', () => {
    const origins = [
      ['file', 'file://' + path.join(__dirname, 'page.html')],
      ['remote', `http://127.0.0.1:${server.address().port}/page.html`],
    ];
    const rounds = [];
    for (const [name, handler] of handlers) {
      for (const [origin, url] of origins)
        rounds.push({ name, handler, origin, url });
    }
    const contents = new WebContents({ show: false });
    let current = -1;
    const next = () => {
      if (++current === rounds.length) {
        clearTimeout(giveUp);
        server.close();
        app.quit();
        return;
      }
      const round = rounds[current];
      permissions.setPermissionRequestHandler(round.handler);
      contents.loadURL(round.url);
    };
    contents.on('console-message', (event, level, message) => {
      const round = rounds[current];
      console.log(`${round.origin}, ${round.name}: ${message}`);
      next();
    });
    next();
  });
});
