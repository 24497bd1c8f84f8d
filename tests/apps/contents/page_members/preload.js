// Types into the page's focused field through the frame module once the page has loaded.
const { ipc, thisFrame } = require('brindlex');
window.addEventListener('load', () => {
  thisFrame.insertText('from the preload ');
  ipc.send(false, 'inserted', [document.getElementById('field').value]);
});
