// What the page-worker applications share: the page-network applications' harness (a limit on
// how long one may run, a document that runs an application's cases.js, a hidden page that
// answers the lines of its runCases()), and a loopback server that serves the page, its cases
// and the application's worker scripts, with the constants the cases read.
const fs = require('fs');
const http = require('http');
const path = require('path');
const { giveUpAfter, casesDocument, casesScript, runPageCases } = require('../page_network/harness.js');

// Serves `dir`: / is the cases document, /cases.js the cases, /<name>.js the worker scripts
// beside them; `routes` answers other paths (path → (request, response)). Resolves to the
// server once it listens; `constants(port)` are the document's constants.
function serveCases(dir, constants = () => ({}), routes = {}) {
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    if (routes[url.pathname]) return routes[url.pathname](request, response);
    if (url.pathname === '/') {
      response.writeHead(200, { 'Content-Type': 'text/html' });
      return response.end(casesDocument(constants(server.address().port)));
    }
    if (url.pathname === '/cases.js') {
      response.writeHead(200, { 'Content-Type': 'text/javascript' });
      return response.end(casesScript(dir));
    }
    const file = path.join(dir, path.basename(url.pathname));
    if (url.pathname.endsWith('.js') && fs.existsSync(file)) {
      response.writeHead(200, { 'Content-Type': 'text/javascript' });
      return response.end(fs.readFileSync(file));
    }
    response.writeHead(404);
    response.end('not found');
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// Runs the cases of the application in `dir` in a hidden page of its loopback server, prints
// their lines and quits. Another server serves the same files as another origin (the cases read
// its origin as OTHER), with `otherRoutes(pageOrigin)` besides; `after` runs once the lines are
// printed; `settings` are the page's web settings.
async function runWorkerCases(dir, { constants, routes, otherRoutes, settings, after } = {}) {
  const { app } = process._linkedBinding('brindlex_application');
  const stopClock = giveUpAfter(30000);
  await app.whenReady();
  let pagePort = 0;
  const pageOrigin = () => `http://127.0.0.1:${pagePort}`;
  const other = await serveCases(dir, () => ({}), otherRoutes ? otherRoutes(pageOrigin) : {});
  const withOther = (port) => ({ OTHER: `http://127.0.0.1:${other.address().port}`, ...(constants ? constants(port) : {}) });
  const server = await serveCases(dir, withOther, routes);
  pagePort = server.address().port;
  const lines = await runPageCases(`${pageOrigin()}/`, settings || {});
  for (const line of lines) console.log(line);
  if (after) after();
  stopClock();
  server.close();
  other.close();
  app.quit();
}

module.exports = { giveUpAfter, serveCases, runWorkerCases, runPageCases };
