require('../runner.js')(__dirname);
