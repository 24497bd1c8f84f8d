// Relaunches itself once. The first run (argv[2] is the report file) asks for a relaunch with
// arguments of its own choosing and quits; the relaunched run writes the arguments it was given,
// and the first run's process id, which must have ended by then, into the report file.
const { app } = process._linkedBinding('brindlex_application');
const fs = require('fs');

const [report, generation, firstPid] = process.argv.slice(2);

if (generation === 'again') {
  // Ended: gone, or a zombie that its parent (the test) has not reaped yet.
  let firstEnded = true;
  try {
    const stat = fs.readFileSync(`/proc/${Number(firstPid)}/stat`, 'utf8');
    firstEnded = /\) [ZX] /.test(stat);
  } catch {}
  // Whole or not at all: the test reads the file as soon as it exists.
  fs.writeFileSync(`${report}.partial`, JSON.stringify({ args: process.argv.slice(2), firstEnded }));
  fs.renameSync(`${report}.partial`, report);
  app.quit();
} else {
  app.whenReady().then(() => {
    const relaunched = app.relaunch({
      args: [__dirname, report, 'again', String(process.pid), 'with "quotes" and spaces'],
    });
    console.log(`relaunch: ${relaunched}`);
    app.quit();
  });
}
