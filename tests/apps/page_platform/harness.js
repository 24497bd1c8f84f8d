// The checks of a page-platform page. check() compares a value with what the standard says;
// throws() expects an exception of a type (a constructor) or a DOMException name; later() queues
// a check that needs time (a promise); atRun() one that runs when the main script asks for the
// results (once the page has loaded). runChecks() answers the failures, after the queued ones.
'use strict';
const failures = [];
const pending = [];
const atRunChecks = [];
function show(value) {
  if (typeof value === 'string') return JSON.stringify(value);
  try { return JSON.stringify(value) ?? String(value); } catch (e) { return String(value); }
}
function check(name, actual, expected) {
  const same = Object.is(actual, expected) ||
      (typeof actual === 'object' && typeof expected === 'object' && show(actual) === show(expected));
  if (!same)
    failures.push(`FAIL ${name}: got ${show(actual)}, expected ${show(expected)}`);
}
function throws(name, fn, expected) {
  try {
    fn();
  } catch (error) {
    const matches = typeof expected === 'string' ? error instanceof DOMException && error.name === expected
                                                 : error instanceof expected;
    if (!matches) failures.push(`FAIL ${name}: threw ${error && error.name}: ${error && error.message}`);
    return;
  }
  failures.push(`FAIL ${name}: did not throw`);
}
function later(name, promiseFn) {
  pending.push(Promise.resolve().then(promiseFn).catch((error) => {
    failures.push(`FAIL ${name}: ${error && error.stack || error}`);
  }));
}
// A page script that throws fails the page: the checks after the throw would never run.
window.addEventListener('error', (event) => failures.push(`FAIL the page's script threw: ${event.message}`));
function atRun(fn) {
  atRunChecks.push(fn);
}
async function runChecks() {
  for (const fn of atRunChecks) {
    try { fn(); } catch (error) { failures.push(`FAIL ${fn.name || 'a check at the end'}: ${error && error.stack || error}`); }
  }
  await Promise.all(pending);
  return failures;
}
