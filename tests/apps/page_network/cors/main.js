// The cross-origin rules on a page's fetch(), against two loopback servers: the page's own
// origin and another one (another port). The page runs a table of requests and answers a line
// for each; the main script prints them, then what the other server saw (its preflights and the
// cookies that reached it), then the same requests from a page whose web security is off.
const http = require('http');
const path = require('path');
const { app } = process._linkedBinding('brindlex_application');
const { giveUpAfter, casesDocument, casesScript, runPageCases } = require('../harness.js');

const stopClock = giveUpAfter(30000);

let pagePort = 0;
let otherPort = 0;
const seen = [];

function pageOrigin() { return `http://127.0.0.1:${pagePort}`; }
// Whether a request carried the cookie the other origin set (cookies are the host's, whatever
// the port).
function cookie(request) {
  return (request.headers.cookie || '').includes('other=kept') ? 'with cookie' : 'no cookie';
}

// The page's own origin: the page, a same-origin answer, redirects and a cookie.
const pageServer = http.createServer((request, response) => {
  const url = new URL(request.url, pageOrigin());
  switch (url.pathname) {
    case '/':
      response.writeHead(200, { 'Content-Type': 'text/html' });
      return response.end(casesDocument({ OTHER: `http://127.0.0.1:${otherPort}`,
                                          FILE: `file://${path.join(__dirname, 'data.txt')}` }));
    case '/cases.js':
      response.writeHead(200, { 'Content-Type': 'text/javascript' });
      return response.end(casesScript(__dirname));
    case '/same':
      response.writeHead(200, { 'Content-Type': 'text/plain', 'X-Own': 'mine', 'Set-Cookie': 'own=1' });
      return response.end(`same ${cookie(request)}`);
    case '/to-other':
      response.writeHead(302, { Location: `http://127.0.0.1:${otherPort}/allowed` });
      return response.end();
    default:
      response.writeHead(404);
      return response.end();
  }
});

// The other origin: what it lets the page read.
const otherServer = http.createServer((request, response) => {
  const url = new URL(request.url, 'http://other');
  const origin = request.headers.origin;
  if (url.pathname !== '/cookie')
    seen.push(`${request.method} ${url.pathname} origin=${origin || '-'} ${cookie(request)}`);
  const allow = { 'Access-Control-Allow-Origin': pageOrigin() };
  switch (url.pathname) {
    case '/cookie':
      // A cookie of the other origin, which only credentialed requests carry back.
      response.writeHead(200, { ...allow, 'Access-Control-Allow-Credentials': 'true', 'Set-Cookie': 'other=kept' });
      return response.end('set');
    case '/allowed':
      response.writeHead(200, { ...allow, 'Content-Type': 'text/plain' });
      return response.end('allowed');
    case '/denied':
      response.writeHead(200, { 'Content-Type': 'text/plain' });
      return response.end('secret');
    case '/star':
      response.writeHead(200, { 'Access-Control-Allow-Origin': '*' });
      return response.end('star');
    case '/credentialed':
      response.writeHead(200, { ...allow, 'Access-Control-Allow-Credentials': 'true' });
      return response.end(`credentialed ${cookie(request)}`);
    case '/exposed':
      response.writeHead(200, { ...allow, 'Access-Control-Expose-Headers': 'X-Shown', 'X-Shown': 'yes',
                                'X-Hidden': 'no', 'Content-Type': 'text/plain', 'Set-Cookie': 'y=2' });
      return response.end('exposed');
    case '/preflighted':
      if (request.method === 'OPTIONS') {
        response.writeHead(204, { ...allow, 'Access-Control-Allow-Methods': 'PUT',
                                  'Access-Control-Allow-Headers': 'X-Custom', 'Access-Control-Max-Age': '60' });
        return response.end();
      }
      response.writeHead(200, allow);
      return response.end(`${request.method} with ${request.headers['x-custom']}`);
    case '/preflight-refused':
      if (request.method === 'OPTIONS') {
        response.writeHead(204, allow);
        return response.end();
      }
      response.writeHead(200, allow);
      return response.end('should not be reached');
    case '/redirect-back':
      response.writeHead(302, { ...allow, Location: `${pageOrigin()}/same` });
      return response.end();
    default:
      response.writeHead(404, allow);
      return response.end();
  }
});

app.whenReady().then(() => {
  pageServer.listen(0, '127.0.0.1', () => {
    pagePort = pageServer.address().port;
    otherServer.listen(0, '127.0.0.1', async () => {
      otherPort = otherServer.address().port;
      for (const line of await runPageCases(`${pageOrigin()}/`)) console.log(line);
      console.log('the other server saw:');
      for (const line of seen) console.log(`  ${line.replace(pageOrigin(), 'PAGE')}`);
      console.log('web security off:');
      for (const line of await runPageCases(`${pageOrigin()}/`, { webSecurity: false })) console.log(line);
      stopClock();
      pageServer.close();
      otherServer.close();
      app.quit();
    });
  });
});
