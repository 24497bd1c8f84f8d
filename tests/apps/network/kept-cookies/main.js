// Run twice in one home: the first run's page is given a cookie with an expiry time and a session
// cookie; the second run's page shows which of them it carried. Prints the Cookie line of each
// request the server saw, then quits.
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
  const headers = { 'Content-Type': 'text/html' };
  if (request.url === '/first')
    headers['Set-Cookie'] = ['kept=1; Max-Age=3600', 'session=1'];
  response.writeHead(200, headers);
  response.end('<script>console.log("loaded")</script>');
});

app.whenReady().then(() => {
  // Each run has a port of its own: a cookie is its host's, whatever the port.
  server.listen(0, '127.0.0.1', () => {
    const page = new WebContents({ show: false });
    kept.push(page);
    page.on('console-message', () => {
      clearTimeout(giveUp);
      server.close();
      app.quit();
    });
    const run = process.argv.includes('--second') ? 'second' : 'first';
    page.loadURL(`http://127.0.0.1:${server.address().port}/${run}`);
  });
});
