require('../../page_platform/runner.js')(__dirname);
