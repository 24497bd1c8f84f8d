// A server's page nests 40,000 elements. The page loads (in time linear in its size, so within
// the test's patience), its tree stops at the engine's nesting cap, and the text the deep
// elements held, and what follows them, stays in the page in order. Prints what the page saw,
// then quits.
const http = require('http');
const { app } = require('brindlex');
const { WebContents } = require('brindlex').webContents;

const giveUp = setTimeout(() => {
  console.log('gave up');
  process.exit(1);
}, 20000);
const kNesting = 40000;

const server = http.createServer((request, response) => {
  response.writeHead(200, { 'Content-Type': 'text/html' });
  response.end(`<!doctype html><body>${'<div>'.repeat(kNesting)}deep${'</div>'.repeat(kNesting)}
    <p id="after">after</p>
    <script>
      let depth = 0;
      let deepest = document.body;
      for (; deepest.firstElementChild; deepest = deepest.firstElementChild) depth++;
      console.log(\`depth \${depth} | the deepest holds \${deepest.textContent}\` +
                  \` | after is the body's \${document.getElementById('after').parentNode.localName}\`);
    </script>`);
});

app.whenReady().then(() => {
  server.listen(0, '127.0.0.1', () => {
    const page = new WebContents({ show: false });
    page.on('console-message', (event, level, message) => console.log(message));
    page.on('did-finish-load', () => {
      clearTimeout(giveUp);
      server.close();
      app.quit();
    });
    page.loadURL(`http://127.0.0.1:${server.address().port}/`);
  });
});
