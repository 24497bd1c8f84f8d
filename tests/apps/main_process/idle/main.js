// Says it is ready and then has nothing to do: no timer, socket or promise keeps Node's loop
// alive, and it never quits. Only the test ends it.
const { app } = process._linkedBinding('brindlex_application');
app.whenReady().then(() => console.log('ready'));
