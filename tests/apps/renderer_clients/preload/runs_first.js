// Runs before the page's scripts: leaves a global in its own world, and once the document is
// parsed puts what it found before the page's title.
const brindlex = require('brindlex');
let fs;
try {
  require('fs');
  fs = 'found';
} catch (error) {
  fs = error.code;
}
let badId;
try {
  require(42);
} catch (error) {
  badId = error.name;
}
globalThis.fromPreload = 'set';
const found = `preload: brindlex ${typeof brindlex} frozen ${Object.isFrozen(brindlex)} ` +
    `same ${require('brindlex') === brindlex}, fs ${fs}, require(42) ${badId}`;
window.addEventListener('DOMContentLoaded', () => {
  document.title = `${found} | ${document.title}`;
});
