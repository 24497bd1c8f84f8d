// A utility child dies of a fault signal; the crash handler writes its report, with the child's
// own crash keys, before the application hears the child is gone.
const fs = require('fs');
const path = require('path');
const { app, crashReporter, utilityProcess } = require('brindlex');

const folder = app.getPath('crashDumps');
const reports = () => fs.readdirSync(folder).filter((name) => name.startsWith('crash-'));
crashReporter.start('https://crash.invalid/submit', false, false, false, false,
                    { build: 'nightly' }, {}, false);

app.whenReady().then(() => {
  const child = utilityProcess.start({ scriptPath: path.join(__dirname, 'child.js'),
                                       options: { serviceName: 'crasher' } });
  child.on('message', () => {
    console.log(`reports before ${reports().length}`);
    process.kill(child.pid, 'SIGSEGV');
  });
  child.on('exit', () => {
    const found = reports();
    console.log(`reports after ${found.length}`);
    for (const name of found) {
      const report = JSON.parse(fs.readFileSync(path.join(folder, name), 'utf8'));
      console.log(`type ${report.processType} signal ${report.signal}`);
      console.log(`keys ${JSON.stringify(report.annotations)}`);
      console.log(`extras build=${report.extras.build}`);
    }
    app.quit();
  });
});
