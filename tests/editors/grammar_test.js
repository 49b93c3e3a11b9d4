#!/usr/bin/env node
// Colours of the editor grammar on real script lines: the TextMate grammar that the
// extension ships (found through its package.json) tokenizes samples.vks with the
// tokenizer editors use, and the pieces that matter must get their scopes.
// Exits 77 (skipped) when the npm modules are not installed (scripts/install-node-tools.sh).
'use strict';
const fs = require('fs');
const path = require('path');

let tm, onig;
try {
  tm = require('vscode-textmate');
  onig = require('vscode-oniguruma');
} catch (e) {
  console.log('skipped: vscode-textmate and vscode-oniguruma are not installed (scripts/install-node-tools.sh)');
  process.exit(77);
}

const root = path.resolve(__dirname, '..', '..');
const extension = path.join(root, 'editors', 'vscode');
const manifest = JSON.parse(fs.readFileSync(path.join(extension, 'package.json'), 'utf8'));
const grammarEntry = manifest.contributes.grammars.find((g) => g.language === 'vakusu');
const grammarPath = path.join(extension, grammarEntry.path);

// The cases (sample_cases.json, shared with the GtkSourceView test): line of
// samples.vks (from 1), piece, which occurrence of it in the line (from 0), and the
// kind of colour every character of the piece must get, or "!kind" for one it must
// not get. Each kind is a set of scopes here.
const KINDS = {
  particle: ['keyword.other.particle'],
  string: ['string.quoted'],
  comment: ['comment.line'],
  number: ['constant.numeric'],
  keyword: ['keyword.control', 'storage.type.function', 'storage.modifier'],
  comparison: ['keyword.operator.comparison'],
  operator: ['keyword.operator'],
  procedure: ['entity.name.function'],
  parameter: ['variable.parameter'],
  embedded: ['variable.other'],
  label: ['entity.name.label'],
  builtin: ['variable.language'],
  command: ['support.function.builtin'],
  function: ['support.function.builtin'],
};
const CASES = JSON.parse(fs.readFileSync(path.join(__dirname, 'sample_cases.json'), 'utf8'));

async function main() {
  const wasm = fs.readFileSync(require.resolve('vscode-oniguruma/release/onig.wasm'));
  await onig.loadWASM(wasm.buffer.slice(wasm.byteOffset, wasm.byteOffset + wasm.byteLength));
  const registry = new tm.Registry({
    onigLib: Promise.resolve({
      createOnigScanner: (sources) => new onig.OnigScanner(sources),
      createOnigString: (s) => new onig.OnigString(s),
    }),
    loadGrammar: async (scopeName) =>
      scopeName === grammarEntry.scopeName
        ? tm.parseRawGrammar(fs.readFileSync(grammarPath, 'utf8'), grammarPath)
        : null,
  });
  const grammar = await registry.loadGrammar(grammarEntry.scopeName);
  if (!grammar) throw new Error(`no grammar for ${grammarEntry.scopeName} in ${grammarPath}`);

  // Scopes of every character, line by line, with the state carried over lines.
  const lines = fs.readFileSync(path.join(__dirname, 'samples.vks'), 'utf8').split('\n');
  const scopes = [];
  let state = tm.INITIAL;
  for (const line of lines) {
    const result = grammar.tokenizeLine(line, state);
    const perChar = new Array(line.length);
    for (const token of result.tokens) {
      for (let i = token.startIndex; i < Math.min(token.endIndex, line.length); i++) perChar[i] = token.scopes;
    }
    scopes.push(perChar);
    state = result.ruleStack;
  }

  let failures = 0;
  for (const [lineNo, piece, nth, expected] of CASES) {
    const line = lines[lineNo - 1];
    let at = -1;
    for (let k = 0; k <= nth; k++) {
      at = line.indexOf(piece, at + 1);
      if (at < 0) break;
    }
    const label = `line ${lineNo} ${JSON.stringify(piece)}#${nth} ${expected}`;
    if (at < 0) {
      console.log(`FAIL ${label}: not in ${JSON.stringify(line)}`);
      failures++;
      continue;
    }
    const negate = expected.startsWith('!');
    const wanted = KINDS[negate ? expected.slice(1) : expected];
    if (!wanted) throw new Error(`unknown kind ${expected}`);
    const bad = [];
    for (let i = at; i < at + piece.length; i++) {
      const has = scopes[lineNo - 1][i].some((s) => wanted.some((w) => s.startsWith(w)));
      if (has === negate) bad.push(`${line[i]}: ${scopes[lineNo - 1][i].join(' ')}`);
    }
    if (bad.length) {
      console.log(`FAIL ${label}\n     ${bad.join('\n     ')}`);
      failures++;
    } else {
      console.log(`ok   ${label}`);
    }
  }
  console.log(`${CASES.length - failures} passed, ${failures} failed`);
  process.exit(failures ? 1 : 0);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
