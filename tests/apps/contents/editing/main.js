// The editing commands of a page's contents object, on the focused text field (its value and its
// own selection) and on the document's selection (changing only what contenteditable makes
// editable): copy and cut fill the clipboard the clipboard module reads, paste takes from it,
// undo and redo step through what the commands and typing changed, and each change is heard as
// input. A password field's text is never copied, a read-only field takes nothing.
const path = require('path');
const { app, clipboard } = require('brindlex');
const { WebContents } = require('brindlex').webContents;

require('../../windows/common/give_up')(app);

app.whenReady().then(async () => {
  const contents = new WebContents({ show: false });
  await contents.loadURL('file://' + path.join(__dirname, 'page.html'));
  const page = (code) => contents.executeJavaScript(code);
  // What the focused field holds and selects, or the editor's text and the document's selection.
  const fieldState = () => page(`(() => { const f = document.activeElement;
      return JSON.stringify([f.value, f.selectionStart, f.selectionEnd]); })()`);
  // The editor's text, and what the selection holds of the page's words.
  const documentState = () => page(`JSON.stringify([document.getElementById('editor').textContent,
      ['Plain', 'words', 'edit', 'now', 'pleas'].filter((word) => getSelection().toString().includes(word))])`);
  const focus = (id, start, end) =>
    page(`document.getElementById('${id}').focus(); ${start === undefined ? '' :
          `document.activeElement.setSelectionRange(${start}, ${end});`} 0`);

  clipboard.writeText('before');
  await focus('field', 0, 5);
  const fieldSteps = [
    ['copy', () => contents.copy()],
    ['selectAll', () => contents.selectAll()],
    ['cut', () => contents.cut()],
    ['paste', () => contents.paste()],
    ['undo', () => contents.undo()],
    ['undo again', () => contents.undo()],
    ['redo', () => contents.redo()],
    ['redo again', () => contents.redo()],
    ['type "!?"', () => ['!', '?'].forEach((keyCode) => contents.sendInputEvent({ type: 'char', keyCode }))],
    ['undo the typing', () => contents.undo()],
    ['delete', () => contents.delete()],
    ['caret into "hello"', () => page('document.activeElement.setSelectionRange(2, 2)')],
    ['replace', () => contents.replace('howdy')],
    ['adjustSelection -5, 0', () => contents.adjustSelection({ start: -5, end: 0 })],
    ['replaceMisspelling', () => contents.replaceMisspelling('hi')],
    ['adjustSelection -2, +1', () => contents.adjustSelection({ start: -2, end: 1 })],
    ['adjustSelection "no object"', () => contents.adjustSelection('no object')],
    ['unselect', () => contents.unselect()],
    ['pasteAndMatchStyle', () => contents.pasteAndMatchStyle()],
    ['centre and scroll', () => { contents.centerSelection(); contents.scrollToTop(); contents.scrollToBottom(); }],
  ];
  for (const [name, step] of fieldSteps) {
    await step();
    console.log(`field ${name}: ${await fieldState()} clipboard "${clipboard.readText()}"`);
  }

  clipboard.writeText('kept');
  await focus('secret');
  contents.selectAll();
  contents.copy();
  contents.cut();
  console.log(`password: ${await fieldState()} clipboard "${clipboard.readText()}"`);
  await focus('fixed', 0, 5);
  contents.paste();
  contents.cut();
  contents.delete();
  console.log(`read-only: ${await fieldState()} clipboard "${clipboard.readText()}"`);

  await page(`document.activeElement.blur(); const editor = document.getElementById('editor');
      getSelection().setBaseAndExtent(editor.firstChild, 5, editor.firstChild, 7); 0`);
  const documentSteps = [
    ['cut "me"', () => contents.cut()],
    ['paste', () => contents.paste()],
    ['undo', () => contents.undo()],
    ['delete a character', () => { contents.undo(); contents.delete(); }],
    ['replace "me"', () => page(`const text = document.getElementById('editor').lastChild;
        getSelection().collapse(text, text.data.indexOf('me') + 1); 0`).then(() => contents.replace('now'))],
    ['select all the page', () => page('document.body.focus(); 0').then(() => contents.selectAll())],
    ['copy the page', () => contents.copy()],
    ['cut the page (not editable)', () => { clipboard.writeText('untouched'); contents.cut(); }],
    ['unselect', () => contents.unselect()],
  ];
  for (const [name, step] of documentSteps) {
    await step();
    const [editor, selected] = JSON.parse(await documentState());
    console.log(`document ${name}: "${editor}" selected ${selected.join(' ')} ` +
                `clipboard ${JSON.stringify(clipboard.readText().replace(/\s+/g, ' ').trim())}`);
  }
  console.log(`input events: ${await page('window.inputs')}`);

  for (const [name, call] of [['replace()', () => contents.replace()],
                              ['replace(5)', () => contents.replace(5)],
                              ['replaceMisspelling({})', () => contents.replaceMisspelling({})]]) {
    try {
      call();
      console.log(`${name}: accepted`);
    } catch (error) {
      console.log(`${name}: ${error.name}`);
    }
  }
  app.quit();
});
