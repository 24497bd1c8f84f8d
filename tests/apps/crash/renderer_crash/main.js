// A page's renderer dies of a fault signal; the crash handler writes its report into the crash
// folder before the renderer ends, so the report is there when the main process hears it is gone.
// With --blocked-folder the crash folder cannot be made: the report is lost, and the
// application goes on (a second page still loads).
const fs = require('fs');
const path = require('path');
const { app } = process._linkedBinding('brindlex_application');
const { WebContents } = process._linkedBinding('brindlex_web_contents');
const crashReporter = process._linkedBinding('brindlex_crash_reporter');

const keepAlive = setInterval(() => {}, 1000);
const print = (line) => console.log(line);
const folder = app.getPath('crashDumps');
const blocked = process.argv.includes('--blocked-folder');
if (blocked) {
  // A file where the folder would be.
  fs.rmSync(folder, { recursive: true, force: true });
  fs.writeFileSync(folder, 'not a folder');
}

crashReporter.start('https://crash.invalid/submit', false, false, false, false,
                    { build: 'nightly' }, { main_only: 'yes' }, false);
crashReporter.setCustomCrashKey('session', 'one');

const reports = () => blocked ? [] : fs.readdirSync(folder).filter((name) => name.startsWith('crash-'));

function loadAgain() {
  const second = new WebContents({ show: false });
  second.on('did-finish-load', () => {
    print('second page loaded');
    clearInterval(keepAlive);
    app.quit();
  });
  second.loadURL('file://' + path.join(__dirname, 'page.html'));
}

app.whenReady().then(() => {
  const contents = new WebContents({ show: false });
  contents.on('did-finish-load', () => {
    print(`reports before ${reports().length}`);
    process.kill(contents.mainFrame.osProcessId, 'SIGSEGV');
  });
  contents.on('render-process-gone', (event, details) => {
    print(`gone ${details.reason}`);
    const found = reports();
    print(`reports after ${found.length}`);
    for (const name of found) {
      const report = JSON.parse(fs.readFileSync(path.join(folder, name), 'utf8'));
      print(`type ${report.processType} signal ${report.signal} product ${report.product}`);
      print(`keys ${JSON.stringify(report.annotations)}`);
      print(`extras build=${report.extras.build} prod=${report.extras.prod}`);
      print(`registers ${'rip' in report.registers && 'rsp' in report.registers}` +
            ` stack ${report.stack.size > 0 && report.stack.bytes.length === 2 * report.stack.size}` +
            ` modules ${report.modules.some((module) => module.path.endsWith('brindlex'))}`);
    }
    loadAgain();
  });
  contents.loadURL('file://' + path.join(__dirname, 'page.html'));
});
