// Usage: node validate.js FILE.glb
// Prints the validator's report of the file; exits 1 when it has errors, 2 when it cannot be read.
'use strict';
const fs = require('fs');
const validator = require('gltf-validator');

const file = process.argv[2];
validator.validateBytes(new Uint8Array(fs.readFileSync(file)), {maxIssues: 100})
    .then((report) => {
      const issues = report.issues;
      for (const message of issues.messages) {
        const severity = ['error', 'warning', 'info', 'hint'][message.severity];
        console.log(`${severity} ${message.code} ${message.pointer || ''}: ${message.message}`);
      }
      console.log(`${issues.numErrors} errors, ${issues.numWarnings} warnings`);
      process.exit(issues.numErrors > 0 ? 1 : 0);
    })
    .catch((error) => {
      console.error(String(error));
      process.exit(2);
    });
