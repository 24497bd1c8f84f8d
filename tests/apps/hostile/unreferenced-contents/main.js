// A contents object the main script keeps no reference to, whose page goes on loading from the
// main script's server: garbage collections leave the page and its object alone (their listeners
// still hear it); destroyed, the page goes with its events, and then the object can be collected.
// Run with the engine flag --expose-gc. Prints what it saw, then quits.
const http = require('http');
const { app } = process._linkedBinding('brindlex_application');
const { WebContents, getAllWebContents } = process._linkedBinding('brindlex_web_contents');

const keepAlive = setInterval(() => {}, 1000);
const giveUp = setTimeout(() => {
  console.log('gave up');
  process.exit(1);
}, 20000);
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

let visits = 0;
const server = http.createServer((request, response) => {
  ++visits;
  response.writeHead(200, { 'Content-Type': 'text/html' });
  // Back every 50 ms, for as long as the page lives.
  response.end('<script>setTimeout(() => location.reload(), 50)</script>');
});

function openUnreferenced(url) {
  const page = new WebContents({ show: false });
  page.once('did-finish-load', () => console.log('the page loaded'));
  page.on('will-destroy', () => console.log('will-destroy'));
  page.on('destroyed', () => console.log('destroyed'));
  page.loadURL(url);
}

app.whenReady().then(async () => {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  openUnreferenced(`http://127.0.0.1:${server.address().port}/`);
  await pause(300);
  for (let i = 0; i < 3; ++i) {
    gc();
    await pause(100);
  }
  const before = visits;
  await pause(500);
  console.log(`after collections: the page still loads ${visits > before}, ` +
              `contents objects ${getAllWebContents().length}`);
  const [found] = getAllWebContents();
  if (found) found.destroy();
  await pause(300);
  gc();
  const after = visits;
  await pause(300);
  console.log(`after destroy: the page loads ${visits > after}, ` +
              `contents objects ${getAllWebContents().length}`);
  server.close();
  clearInterval(keepAlive);
  clearTimeout(giveUp);
  app.quit();
});
