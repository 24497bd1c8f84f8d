// The table of requests: each case's name and the fetch it makes; runCases() answers one line
// per case with what the page could read (type, status, body and the headers it asks about), or
// the error the fetch rejected with.
'use strict';
const CASES = [
  ['same origin', () => fetch('/same'), ['x-own', 'set-cookie']],
  ['simple, allowed', () => fetch(`${OTHER}/allowed`), ['content-type']],
  ['simple, not allowed', () => fetch(`${OTHER}/denied`)],
  ['any origin', () => fetch(`${OTHER}/star`)],
  ['any origin, credentialed', () => fetch(`${OTHER}/star`, { credentials: 'include' })],
  ['credentialed', () => fetch(`${OTHER}/credentialed`, { credentials: 'include' })],
  ['not credentialed', () => fetch(`${OTHER}/credentialed`)],
  ['exposed headers', () => fetch(`${OTHER}/exposed`), ['x-shown', 'x-hidden', 'content-type', 'set-cookie']],
  ['preflighted', () => fetch(`${OTHER}/preflighted`, { method: 'PUT', headers: { 'X-Custom': 'one' } })],
  ['preflighted again, from the cache', () => fetch(`${OTHER}/preflighted`, { method: 'PUT', headers: { 'X-Custom': 'two' } })],
  ['preflight refused', () => fetch(`${OTHER}/preflight-refused`, { method: 'DELETE' })],
  ['no-cors', () => fetch(`${OTHER}/denied`, { mode: 'no-cors' }), ['content-type']],
  ['same-origin mode', () => fetch(`${OTHER}/allowed`, { mode: 'same-origin' })],
  ['redirected to the other origin', () => fetch('/to-other')],
  ['redirected back, origin now null', () => fetch(`${OTHER}/redirect-back`)],
  ['redirect manual', () => fetch('/to-other', { redirect: 'manual' })],
  ['redirect error', () => fetch('/to-other', { redirect: 'error' })],
  ['a file', () => fetch(FILE)],
];

async function describe(name, makeRequest, headerNames = []) {
  try {
    const response = await makeRequest();
    const headers = headerNames.map((header) => `${header}=${response.headers.get(header)}`).join(' ');
    const body = await response.text();
    return `${name}: ${response.type} ${response.status} "${body}"${response.redirected ? ' redirected' : ''}` +
           `${headers ? ' ' + headers : ''}`;
  } catch (error) {
    return `${name}: ${error.name}: ${error.message}`;
  }
}

async function runCases() {
  // A cookie of the other origin for the credentialed cases.
  await fetch(`${OTHER}/cookie`, { credentials: 'include' });
  const lines = [];
  for (const [name, makeRequest, headerNames] of CASES) lines.push(await describe(name, makeRequest, headerNames));
  return lines;
}
