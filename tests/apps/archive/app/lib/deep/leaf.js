'use strict';
exports.label = 'leaf';
