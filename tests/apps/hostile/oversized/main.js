// Loads too large for one message to a renderer, from a page, a server and the application: an
// iframe whose src is a 70 MiB data: URL, a 130 MiB document, a 130 MiB script, and a loadURL() of
// a data: URL past the longest a page may be navigated to. Each fails its own load with its net
// error and the main process goes on.
// Prints what the contents object saw, load by load, then quits.
const http = require('http');
const { app } = process._linkedBinding('brindlex_application');
const { WebContents } = process._linkedBinding('brindlex_web_contents');

const keepAlive = setInterval(() => {}, 1000);
const giveUp = setTimeout(() => {
  console.log('gave up');
  process.exit(1);
}, 300000);
const kept = [];
const MiB = 1024 * 1024;

const server = http.createServer((request, response) => {
  const send = (type, body) => {
    response.writeHead(200, { 'Content-Type': type });
    response.end(body);
  };
  switch (request.url) {
    case '/frame':
      return send('text/html', `<iframe src="data:text/html,${'x'.repeat(70 * MiB)}"></iframe>` +
                               '<script>console.log("the framing page ran")</script>');
    case '/document':
      return send('text/html', '<p>' + 'x'.repeat(130 * MiB));
    case '/script':
      return send('text/html', '<script src="/big.js"></script>' +
                               '<script>console.log("the page went on without its script")</script>');
    case '/big.js':
      return send('text/javascript', '//' + 'x'.repeat(130 * MiB));
    default:
      response.writeHead(404);
      return response.end();
  }
});

app.whenReady().then(() => {
  server.listen(0, '127.0.0.1', () => {
    const base = `http://127.0.0.1:${server.address().port}`;
    const steps = [
      () => page.loadURL(`${base}/frame`),
      () => page.loadURL(`${base}/document`),
      () => page.loadURL(`${base}/script`),
      // Past the longest URL a page may be navigated to, as any longer one is.
      () => page.loadURL(`data:text/html,${'x'.repeat(3 * MiB)}`),
    ];
    const next = () => {
      const step = steps.shift();
      if (step) {
        step();
        return;
      }
      clearInterval(keepAlive);
      clearTimeout(giveUp);
      server.close();
      app.quit();
    };
    const page = new WebContents({ show: false });
    kept.push(page);
    page.on('console-message', (event, level, message) =>
      console.log(`page said: ${message.replace(base, '')}`));
    page.on('did-fail-load', (event, code, description, url, isMainFrame) => {
      console.log(`${isMainFrame ? 'page' : 'frame'} failed: ${code} ${description}`);
      if (isMainFrame)
        next();
    });
    page.on('did-finish-load', () => {
      console.log('page loaded');
      next();
    });
    page.on('render-process-gone', () => console.log('the renderer went'));
    next();
  });
});
