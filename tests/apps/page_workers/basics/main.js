// Dedicated workers of a page served from a loopback server: the page runs a table of cases
// (cases.js) against the worker scripts beside it and answers a line for each.
const { runWorkerCases } = require('../harness.js');

runWorkerCases(__dirname);
