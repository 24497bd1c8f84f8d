// The crash reporter module in the main process: its functions, what it refuses, the list of
// uploaded reports from the crash folder's list; then the main process itself dies of a fault
// signal and the crash handler writes its report.
const fs = require('fs');
const path = require('path');
const { app } = process._linkedBinding('brindlex_application');
const crashReporter = process._linkedBinding('brindlex_crash_reporter');
const print = (line) => console.log(line);

const folder = app.getPath('crashDumps');
fs.mkdirSync(folder, { recursive: true });
fs.writeFileSync(path.join(folder, 'uploads.log'), '1700000000,first\nnot a line\n1700000100,second\n');

print(`folder ${folder}`);
print(Object.keys(crashReporter).join(' '));
print(`upload before start ${crashReporter.getUploadToServer()}`);
for (const args of [[1], ['', false, false, false, false, { n: 1 }, {}, false], []]) {
  try {
    crashReporter.start(...args);
  } catch (error) {
    print(`${error.constructor.name}: ${error.message}`);
  }
}
crashReporter.start('https://crash.invalid', true, false, false, false, {}, { started: 'first' }, false);
crashReporter.start('https://other.invalid', false, false, false, false, {}, { started: 'second' }, false);
print(`upload after start ${crashReporter.getUploadToServer()}`);
crashReporter.setUploadToServer(false);
print(`upload changed ${crashReporter.getUploadToServer()}`);
crashReporter.setCustomCrashKey('gone', 'soon');
crashReporter.removeCustomCrashKey('gone');
crashReporter.setCustomCrashKey('where', 'main');
print(`keys ${JSON.stringify(crashReporter.listCrashKeys())}`);
print(`uploaded ${crashReporter.getUploadedReports().map((r) => `${r.id}@${r.date.toISOString()}`).join(' ')}`);

app.whenReady().then(() => process.crash());
