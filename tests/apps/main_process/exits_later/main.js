// Ends the process from the main loop, where the code becomes the loop's result. The outer timer
// may fire while start-up runs the loop once; the inner one fires in the main loop.
setTimeout(() => {
  setTimeout(() => {
    console.log('exiting from a timer');
    process.exit(4);
    console.log('after exit');
  }, 1);
}, 1);
