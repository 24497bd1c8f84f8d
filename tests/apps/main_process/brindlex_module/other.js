exports.sameApp = require('brindlex').app === process._linkedBinding('brindlex_application').app;
