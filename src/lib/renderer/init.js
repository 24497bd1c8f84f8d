'use strict';

// The main script of a page's Node environment in a renderer. The page's own scripts run in the
// page; this only leaves the process as the page's scripts expect to find it.
//
// Parameters: process, require (Node's internal require).

// The runtime put this script's id after the program; scripts see the arguments as given.
process.argv.splice(1, 1);
