// The shell module: opening paths and URLs (the shell's actions recorded instead of run), showing
// an item, the beep, moving items to the freedesktop trash, and shortcut links written and read
// back as files. Run with --recorded-shell-actions-for-testing. Prints what it saw, then quits.
const fs = require('fs');
const path = require('path');
const { app, shell } = require('brindlex');
const testing = process._linkedBinding('brindlex_shell_testing');

const print = (line) => console.log(line);
const home = process.env.HOME;
const threw = (call) => {
  try {
    return `no error: ${JSON.stringify(call())}`;
  } catch (error) {
    return `${error.name}: ${error.message}`;
  }
};
const settled = (promise) => promise.then((value) => `resolved ${JSON.stringify(value)}`,
                                          (error) => `rejected ${error.message}`);
const actions = () => testing.takeActions().map((action) =>
  [action.kind, action.verb, action.argument.replace(home, '~')].filter(Boolean).join(' ')).join('; ');

app.whenReady().then(async () => {
  const documents = path.join(home, 'docs');
  fs.mkdirSync(documents);
  const report = path.join(documents, 'report.txt');
  fs.writeFileSync(report, 'report');
  const tool = path.join(documents, 'tool.sh');
  fs.writeFileSync(tool, '#!/bin/sh\n', { mode: 0o755 });

  for (const [name, target] of [['a document', report], ['a folder', documents],
                                ['a program', tool], ['a missing file', path.join(home, 'none')]])
    print(`openPath ${name}: ${await settled(shell.openPath(target))} [${actions()}]`);

  for (const url of ['https://example.test/a b?q="x"', 'mailto:me@example.test', 'file:///etc/passwd',
                     'javascript:alert(1)', 'not a url'])
    print(`openExternal ${url}: ${await settled(shell.openExternal(url, { activate: false }))} [${actions()}]`);
  testing.setHelpersStart(false);
  print(`openExternal without an opener: ${await settled(shell.openExternal('https://example.test/'))} [${actions()}]`);
  testing.setHelpersStart(true);
  print(`openExternal options not an object: ${await settled(shell.openExternal('https://example.test/', 5))} [${actions()}]`);

  // The beep is at once; showing runs on the shell's thread.
  shell.beep();
  print(`beep: [${actions()}]`);
  shell.showItemInFolder(report);
  let shown = '';
  for (let tries = 0; tries < 200 && !shown; ++tries) {
    await new Promise((resolve) => setTimeout(resolve, 10));
    shown = actions();
  }
  print(`show: [${shown}]`);

  // The freedesktop trash under the home's data folder.
  print(`trash a file: ${await settled(shell.trashItem(report))} still there ${fs.existsSync(report)}`);
  const trash = path.join(process.env.XDG_DATA_HOME || path.join(home, '.local/share'), 'Trash');
  print(`trash holds: ${fs.readdirSync(path.join(trash, 'files'))} ` +
        `record ${fs.readFileSync(path.join(trash, 'info', 'report.txt.trashinfo'), 'utf8').split('\n')[1].replace(home, '~')}`);
  print(`trash a missing file: ${await settled(shell.trashItem(report))}`);

  // Shortcut links as files that read back.
  const link = path.join(home, 'App.lnk');
  const full = { target: '/opt/app/brindlex', cwd: '/opt/app', args: '--flag "two words"',
                 description: 'The app', icon: '/opt/app/icon.ico', iconIndex: 2,
                 appUserModelId: 'Brindlex.Example', toastActivatorClsid: '{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}' };
  print(`write: ${shell.writeShortcutLink(link, full)} file ${fs.existsSync(link)}`);
  print(`read: ${JSON.stringify(shell.readShortcutLink(link))}`);
  print(`update: ${shell.writeShortcutLink(link, 'update', { description: 'Updated', cwd: null })} ` +
        `${JSON.stringify(shell.readShortcutLink(link))}`);
  print(`replace keeps the arguments: ${shell.writeShortcutLink(link, 'replace', { target: '/opt/other' })} ` +
        `${JSON.stringify(shell.readShortcutLink(link))}`);
  const plain = path.join(home, 'Plain.lnk');
  print(`icon without index, bad clsid: ` +
        `${shell.writeShortcutLink(plain, '', { target: '/bin/true', icon: '/x.ico', toastActivatorClsid: 'nope' })} ` +
        `${JSON.stringify(shell.readShortcutLink(plain))}`);
  print(`update a missing link: ${shell.writeShortcutLink(path.join(home, 'None.lnk'), 'update', { args: 'x' })}`);
  fs.writeFileSync(path.join(home, 'Broken.lnk'), 'not a link');
  const bad = [
    ['operation in other case', () => shell.writeShortcutLink(link, 'Update', { target: '/x' })],
    ['no options', () => shell.writeShortcutLink(link)],
    ['relative path write', () => shell.writeShortcutLink('Relative.lnk', { target: '/x' })],
    ['relative path read', () => shell.readShortcutLink('Relative.lnk')],
    ['read a file that is none', () => shell.readShortcutLink(path.join(home, 'Broken.lnk'))],
    ['read a missing file', () => shell.readShortcutLink(path.join(home, 'Missing.lnk'))],
    ['openPath a number', () => shell.openPath(5)],
    ['openExternal nothing', () => shell.openExternal()],
  ];
  for (const [name, call] of bad)
    print(`${name}: ${threw(call)}`);
  print(`relative link written nowhere: ` +
        `${!fs.existsSync(path.join(process.cwd(), 'Relative.lnk')) && !fs.existsSync(path.join(home, 'Relative.lnk'))}`);
  app.quit();
});
