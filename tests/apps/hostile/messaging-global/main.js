// No page gets a messaging global of the runtime's (an application reaches its pages through
// their preload): neither the application's own file nor a remote page, a frame of it or a data:
// document. Prints what each page's script saw, then quits.
const http = require('http');
const path = require('path');
const { app } = process._linkedBinding('brindlex_application');
const { WebContents } = process._linkedBinding('brindlex_web_contents');

const keepAlive = setInterval(() => {}, 1000);
const giveUp = setTimeout(() => {
  console.log('gave up');
  process.exit(1);
}, 20000);
const kept = [];

const server = http.createServer((request, response) => {
  response.writeHead(200, { 'Content-Type': 'text/html' });
  if (request.url === '/frame')
    return response.end('<script>console.log(`its frame: ${typeof brindlexIpc}`)</script>');
  response.end('<script>console.log(`a remote page: ${typeof brindlexIpc}`)</script>' +
               '<iframe src="/frame"></iframe>');
});

app.whenReady().then(() => {
  server.listen(0, '127.0.0.1', () => {
    const steps = [
      `file://${path.join(__dirname, 'own.html')}`,
      `http://127.0.0.1:${server.address().port}/`,
      'data:text/html,<script>console.log(`a data: document: ${typeof brindlexIpc}`)</script>',
    ];
    const page = new WebContents({ show: false });
    kept.push(page);
    page.on('console-message', (event, level, message) => console.log(message));
    page.on('did-finish-load', () => {
      if (steps.length) {
        page.loadURL(steps.shift());
        return;
      }
      clearInterval(keepAlive);
      clearTimeout(giveUp);
      server.close();
      app.quit();
    });
    page.loadURL(steps.shift());
  });
});
