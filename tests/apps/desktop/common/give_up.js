// A window test app that never finishes would leave the application running: after a while it
// gives up (printing so, and ending with 1) unless the application quits first.
module.exports = function giveUpUnlessQuit(app, milliseconds = 20000) {
  const timer = setTimeout(() => {
    console.log('gave up');
    process.exit(1);
  }, milliseconds);
  app.on('quit', () => clearTimeout(timer));
};
