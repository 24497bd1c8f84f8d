// A page at 127.0.0.1 runs scripts of its own origin and of another one (localhost, the same
// server): the other origin's error reaches it as "Script error." alone, its own with its
// details; a response of the other origin that is a document (HTML, JSON) never reaches the page,
// whatever it holds. The other origin's style sheet styles the page, but its rules are not the
// page's to read, where its own sheet's are. Prints what the page saw, then quits.
const http = require('http');
const { app } = process._linkedBinding('brindlex_application');
const { WebContents } = process._linkedBinding('brindlex_web_contents');

const keepAlive = setInterval(() => {}, 1000);
const giveUp = setTimeout(() => {
  console.log('gave up');
  process.exit(1);
}, 20000);
const kept = [];

const server = http.createServer((request, response) => {
  const send = (type, body) => {
    response.writeHead(200, { 'Content-Type': type });
    response.end(body);
  };
  const other = `http://localhost:${server.address().port}`;
  switch (request.url) {
    case '/page':
      return send('text/html', `<script>
          onerror = (message, source, line, column, error) => {
            console.log(\`error: \${message} | \${source.replace(location.origin, '')} | \${line} | \${error}\`);
            return true;
          };
        </script>
        <script src="/throws.js"></script>
        <script src="${other}/throws.js"></script>
        <script src="${other}/document.html"></script>
        <script src="${other}/data.json"></script>
        <script src="${other}/script.js"></script>
        <link rel="stylesheet" href="/own.css">
        <link rel="stylesheet" href="${other}/other.css">
        <script>
          const read = (sheet, key) => { try { return sheet[key].length + ' rule(s)'; } catch (e) { return e.name; } };
          for (const sheet of document.styleSheets)
            console.log(\`sheet \${sheet.href.replace(location.origin, '')}: cssRules \${read(sheet, 'cssRules')}, rules \${read(sheet, 'rules')}\`);
          console.log(\`styled: \${getComputedStyle(document.documentElement).color} on \${getComputedStyle(document.documentElement).backgroundColor}\`);
        </script>
        <script>console.log('done')</script>`);
    case '/own.css':
      return send('text/css', 'html { color: green; }');
    case '/other.css':
      return send('text/css', 'html { background-color: white; } p { margin: 0; }');
    case '/throws.js':
      return send('text/javascript', '\nthrow new Error("a secret of " + location.host);');
    case '/document.html':
      return send('text/html', 'console.log("the other origin\'s document was read")');
    case '/data.json':
      return send('application/json', 'console.log("the other origin\'s data was read")');
    case '/script.js':
      return send('text/javascript', 'console.log("the other origin\'s script ran")');
    default:
      response.writeHead(404);
      return response.end();
  }
});

app.whenReady().then(() => {
  server.listen(0, '127.0.0.1', () => {
    const page = new WebContents({ show: false });
    kept.push(page);
    const other = `http://localhost:${server.address().port}`;
    page.on('console-message', (event, level, message) => {
      const text = message.replaceAll(other, '<other>').replaceAll(`127.0.0.1:${server.address().port}`, '<own>');
      console.log(message.startsWith('A cross-origin response') ? `warning: ${text}` : text);
    });
    page.on('did-finish-load', () => {
      clearInterval(keepAlive);
      clearTimeout(giveUp);
      server.close();
      app.quit();
    });
    page.loadURL(`http://127.0.0.1:${server.address().port}/page`);
  });
});
