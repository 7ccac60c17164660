// Checks our formula fixtures against KaTeX's verdict on validity.
// Usage: node tests/tooling/katex_validity.mjs <folder holding node_modules/katex>
// KaTeX lives outside the repository (npm install katex@0.16 into a scratch folder).
// Prints every formula where KaTeX disagrees with the fixture; exits 1 if any.
import { createRequire } from 'node:module';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const katexHome = process.argv[2];
if (!katexHome) {
    console.error('usage: node katex_validity.mjs <folder with node_modules/katex>');
    process.exit(2);
}
const katex = createRequire(join(katexHome, 'package.json'))('katex');
const dataDir = join(dirname(fileURLToPath(import.meta.url)), '..', 'data', 'typeset');

function formulas(file, withOffset) {
    return readFileSync(join(dataDir, file), 'utf8')
        .split('\n')
        .filter((line) => line.trim() !== '' && !line.startsWith('#'))
        .map((line) => (withOffset ? line.slice(line.indexOf('\t') + 1) : line));
}

function verdict(latex) {
    try {
        katex.renderToString(latex, { throwOnError: true, displayMode: true, strict: 'ignore' });
        return null;
    } catch (e) {
        return e.message;
    }
}

let disagreements = 0;
for (const f of formulas('valid_formulas.txt', false)) {
    const error = verdict(f);
    if (error !== null) {
        console.log(`valid in our table, KaTeX rejects: ${f}\n    ${error}`);
        ++disagreements;
    }
}
for (const f of formulas('invalid_formulas.txt', true)) {
    if (verdict(f) === null) {
        console.log(`invalid in our table, KaTeX accepts: ${f}`);
        ++disagreements;
    }
}
console.log(`${disagreements} disagreement(s)`);
process.exit(disagreements ? 1 : 0);
