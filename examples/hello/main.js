// Prints what the application runs on, then quits: a main process lives until its application
// quits or exits, whatever work it has left.
const versions = process.versions;
const where = process.type ? `the ${process.type} process` : 'the plain script runtime';
console.log(`Hello from Brindlex ${versions.brindlex ?? '(development build)'}, in ${where}`);
console.log(`Node.js ${versions.node}, V8 ${versions.v8}, on ${process.platform}/${process.arch}`);
if (process.type === 'browser') {
  const { app } = process._linkedBinding('brindlex_application');
  app.whenReady().then(() => app.quit());
}
