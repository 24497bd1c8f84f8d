// The application's own page (a file) asks for the state of a permission no handler decides: on
// its own it is granted; framed by a remote page, the remote page answers for it, as it does for
// itself. Prints each page's answer, then quits.
const http = require('http');
const path = require('path');
const { app } = process._linkedBinding('brindlex_application');
const { WebContents } = process._linkedBinding('brindlex_web_contents');

const keepAlive = setInterval(() => {}, 1000);
const giveUp = setTimeout(() => {
  console.log('gave up');
  process.exit(1);
}, 20000);
const own = 'file://' + path.join(__dirname, 'frame.html');
const kept = [];

const server = http.createServer((request, response) => {
  response.writeHead(200, { 'Content-Type': 'text/html' });
  response.end(`<script>navigator.permissions.query({ name: 'notifications' })
                    .then((status) => console.log('remote: ' + status.state));</script>
                <iframe src="${own}"></iframe>`);
});

function answers(url, count) {
  return new Promise((resolve) => {
    const page = new WebContents({ show: false });
    kept.push(page);
    const heard = [];
    page.on('console-message', (event, level, message) => {
      heard.push(message);
      if (heard.length === count) resolve(heard.sort());
    });
    page.on('did-fail-load', (event, code, description, failed) =>
      heard.push(`${failed === own ? 'the frame' : failed} failed: ${description}`));
    page.loadURL(url);
  });
}

app.whenReady().then(async () => {
  for (const line of await answers(own, 1)) console.log(line);
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  for (const line of await answers(`http://127.0.0.1:${server.address().port}/`, 2))
    console.log(line);
  server.close();
  clearInterval(keepAlive);
  clearTimeout(giveUp);
  app.quit();
});
