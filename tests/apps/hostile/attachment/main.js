// A navigation answered as an attachment is a download, never a document: neither the
// application's load of it nor a page's navigation to it shows it or runs its script, and the
// page stays where it was. Prints what the contents object saw, then quits.
const http = require('http');
const { app } = process._linkedBinding('brindlex_application');
const { WebContents } = process._linkedBinding('brindlex_web_contents');

const keepAlive = setInterval(() => {}, 1000);
const giveUp = setTimeout(() => {
  console.log('gave up');
  process.exit(1);
}, 20000);
const kept = [];
const fetched = [];

const server = http.createServer((request, response) => {
  fetched.push(request.url);
  if (request.url === '/attachment') {
    response.writeHead(200, { 'Content-Type': 'text/html',
                              'Content-Disposition': 'Attachment; filename="page.html"' });
    return response.end('<script>console.log("the attachment ran")</script>');
  }
  response.writeHead(200, { 'Content-Type': 'text/html' });
  response.end('<script>console.log("the page ran")</script>');
});

app.whenReady().then(() => {
  server.listen(0, '127.0.0.1', () => {
    const base = `http://127.0.0.1:${server.address().port}`;
    const page = new WebContents({ show: false });
    kept.push(page);
    const where = () => page.getURL().replace(base, '');
    page.on('console-message', (event, level, message) => console.log(`page said: ${message}`));
    page.on('did-fail-load', (event, code, description) => console.log(`failed: ${description}`));
    page.on('did-finish-load', () => console.log(`loaded ${where()}`));
    page.once('did-finish-load', () => {
      page.loadURL(`${base}/attachment`);
      // Then the page's own navigation; what follows is the page still in place.
      setTimeout(() => {
        console.log(`after the application's load: at ${where()}`);
        page.mainFrame.executeJavaScript('location.href = "/attachment"');
        setTimeout(() => {
          console.log(`after the page's navigation: at ${where()}`);
          console.log(`the server was asked for: ${fetched.join(' ')}`);
          clearInterval(keepAlive);
          clearTimeout(giveUp);
          server.close();
          app.quit();
        }, 1000);
      }, 1000);
    });
    page.loadURL(`${base}/page`);
  });
});
