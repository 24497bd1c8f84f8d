// Runs in the page before the page's own scripts: it tells the main process what the page shows,
// asks it a question and writes the answer into the page.
const { ipc } = require('brindlex');

window.addEventListener('DOMContentLoaded', () => {
  ipc.send(false, 'page-ready', [document.title, document.querySelector('h1').textContent]);
  ipc.invoke(false, 'add', [20, 22]).then((sum) => {
    document.getElementById('answer').textContent = `The main process says 20 + 22 = ${sum}.`;
    ipc.send(false, 'page-shows', [document.getElementById('answer').textContent]);
  });
});
