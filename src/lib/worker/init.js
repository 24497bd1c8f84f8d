'use strict';

// The main script of a web worker's Node environment. The worker's own script runs in the worker;
// this only leaves the process as that script expects to find it.
//
// Parameters: process, require (Node's internal require).

// The runtime put this script's id after the program; scripts see the arguments as given.
process.argv.splice(1, 1);
