// The application's own page (a file) asks for the state of a permission no handler decides: on
// its own it is granted; a remote page is denied, and the own page it tries to frame is never let
// in to answer otherwise (were it let in, the remote page would answer for it). Prints each page's
// answer, then quits.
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
                    .then((status) => console.log('answer: remote: ' + status.state));</script>
                <iframe src="${own}"></iframe>`);
});

// What the page and its frames answer (and which loads fail) by a while after the first answer.
function answers(url) {
  return new Promise((resolve) => {
    const page = new WebContents({ show: false });
    kept.push(page);
    const heard = [];
    const heardOne = () => {
      if (heard.length === 1) setTimeout(() => resolve(heard.sort()), 1500);
    };
    page.on('console-message', (event, level, message) => {
      // A refusal's own console line is not an answer.
      if (!message.includes('answer: ')) return;
      heard.push(message.slice(message.indexOf('answer: ') + 8));
      heardOne();
    });
    page.on('did-fail-load', (event, code, description, failed) => {
      heard.push(`${failed === own ? 'the own page' : failed} failed: ${description}`);
      heardOne();
    });
    page.loadURL(url);
  });
}

app.whenReady().then(async () => {
  for (const line of await answers(own)) console.log(line);
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  for (const line of await answers(`http://127.0.0.1:${server.address().port}/`))
    console.log(line);
  server.close();
  clearInterval(keepAlive);
  clearTimeout(giveUp);
  app.quit();
});
