// The dialog module's functions, answered by the platform's dialog user of the test switch: file
// dialogs with two files, a cancel and a save path, message boxes pressed, dismissed, closed by
// id and by an abort signal, the error box, and the arguments the functions refuse. Prints one
// line per answer, then what the dialogs showed, and quits.
const { app, BaseWindow, dialog } = require('brindlex');
const user = process._linkedBinding('brindlex_dialog_testing');

require('../common/give_up')(app);

const print = (line) => console.log(line);

function attempt(label, action) {
  try {
    print(`${label}: ${JSON.stringify(action())}`);
  } catch (error) {
    print(`${label}: ${error.name}: ${error.message}`);
  }
}

app.whenReady().then(async () => {
  const win = new BaseWindow({ show: false });
  const gone = new BaseWindow({ show: false });
  gone.destroy();

  user.answerFileDialogs([
    { filePaths: ['/tmp/one.txt', '/tmp/two.txt'] },
    { canceled: true },
    { filePaths: ['/tmp/saved.txt'] },
    { canceled: true },
    { filePaths: ['/tmp/three.txt'] },
    { filePaths: ['/tmp/kept.txt'] },
  ]);
  print(`open: ${JSON.stringify(await dialog.showOpenDialog({ window: win, title: 'Pick two', properties: 4 }))}`);
  print(`open cancelled: ${JSON.stringify(await dialog.showOpenDialog({ title: 'Pick none' }))}`);
  print(`save: ${JSON.stringify(await dialog.showSaveDialog({ window: win, title: 'Save' }))}`);
  attempt('open sync cancelled', () => dialog.showOpenDialogSync({ title: 'Sync none' }) ?? 'undefined');
  attempt('open sync', () => dialog.showOpenDialogSync({ title: 'Sync one' }));
  attempt('save sync', () => dialog.showSaveDialogSync({ title: 'Sync save' }));
  attempt('save sync cancelled', () => dialog.showSaveDialogSync({ title: 'Sync save none' }) ?? 'undefined');

  user.answerMessageBoxes([
    { button: 'Later', checkboxChecked: true },
    { button: 'OK' },
    { dismiss: true },
    { waitForClose: true },
    { waitForClose: true },
    { button: 'OK' },
  ]);
  print(`box: ${JSON.stringify(await dialog.showMessageBox({
    window: win, message: 'Update?', buttons: ['Now', 'Later'], checkboxLabel: 'Remember',
  }))}`);
  attempt('box sync', () => dialog.showMessageBoxSync({ message: 'Sync', buttons: ['Cancel', 'OK'] }));
  print(`box dismissed: ${JSON.stringify(await dialog.showMessageBox({
    message: 'Dismiss me', buttons: ['Yes', 'No'], cancelId: 1, checkboxLabel: 'Keep', checkboxChecked: true,
  }))}`);
  const byId = dialog.showMessageBox({ id: 7, message: 'Close by id', buttons: ['A', 'B'], cancelId: 1 });
  dialog.closeMessageById(7);
  print(`box closed by id: ${JSON.stringify(await byId)}`);
  const controller = new AbortController();
  const bySignal = dialog.showMessageBox({
    message: 'Close by signal', buttons: ['A', 'B', 'C'], cancelId: 2, signal: controller.signal,
  });
  controller.abort();
  print(`box closed by signal: ${JSON.stringify(await bySignal)}`);
  print(`box of an aborted signal: ${JSON.stringify(await dialog.showMessageBox({
    message: 'Never shown', buttons: ['A', 'B'], cancelId: 0, signal: AbortSignal.abort(),
  }))}`);
  attempt('close of no box', () => dialog.closeMessageById(99) ?? 'undefined');
  attempt('error box', () => dialog.showErrorBox('Broken', 'It broke') ?? 'undefined');

  attempt('open with a number', () => dialog.showOpenDialog(3));
  attempt('open without options', () => dialog.showOpenDialogSync());
  attempt('box with a string', () => dialog.showMessageBox('hello'));
  attempt('box of a destroyed window', () => dialog.showMessageBoxSync({ window: gone, message: 'x' }));
  attempt('save of a destroyed window', () => dialog.showSaveDialog({ window: gone }));
  attempt('box of a plain object window', () => dialog.showMessageBoxSync({ window: {}, message: 'Plain' }));
  attempt('close with a string', () => dialog.closeMessageById('seven'));
  attempt('trust with a plain object window', () => dialog.showCertificateTrustDialog({}, {}, 'x'));
  attempt('trust with a destroyed window', () => dialog.showCertificateTrustDialog(gone, {}, 'x'));
  attempt('trust with no certificate', () => dialog.showCertificateTrustDialog(null, 5, 'x'));

  for (const shown of user.shownDialogs())
    print(`shown ${shown.kind} "${shown.title}" "${shown.text}" [${shown.buttons}]` +
          `${shown.owned ? ' owned' : ''}${shown.checkboxLabel ? ` check "${shown.checkboxLabel}"` : ''}`);
  win.destroy();
  app.quit();
});
