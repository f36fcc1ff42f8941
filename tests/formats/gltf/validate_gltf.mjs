// The Khronos glTF validator on each file named: one line "FILE<TAB>errors<TAB>warnings<TAB>infos"
// for each, then one line for each issue it found, "<TAB>SEVERITY<TAB>CODE<TAB>POINTER<TAB>MESSAGE".
// A .gltf's buffers are read from beside it, by their URIs percent-decoded, as a reader finds them.
// The validator's folder (node_modules/gltf-validator, installed by ./run) is given by
// OSTROD_GLTF_VALIDATOR. Exits 1 when a file cannot be read or validated at all.
import { createRequire } from 'node:module';
import { readFile } from 'node:fs/promises';
import path from 'node:path';

const require = createRequire(import.meta.url);
const validator = require(process.env.OSTROD_GLTF_VALIDATOR);
const severities = ['error', 'warning', 'info', 'hint'];

for (const file of process.argv.slice(2)) {
    const bytes = new Uint8Array(await readFile(file));
    const report = await validator.validateBytes(bytes, {
        uri: path.basename(file),
        maxIssues: 0,
        writeTimestamp: false,
        externalResourceFunction: (uri) =>
            readFile(path.resolve(path.dirname(file), decodeURIComponent(uri))).then((data) => new Uint8Array(data)),
    });
    const issues = report.issues;
    console.log([file, issues.numErrors, issues.numWarnings, issues.numInfos].join('\t'));
    for (const message of issues.messages)
        console.log(['', severities[message.severity] ?? message.severity, message.code, message.pointer ?? '',
                     message.message].join('\t'));
}
