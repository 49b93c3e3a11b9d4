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

// Each case: line of samples.vks (from 1), piece, which occurrence of it in the line
// (from 0), and the scope that every character of the piece must carry, or "!scope"
// for one it must not carry.
const PARTICLE = 'keyword.other.particle';
const STRING = 'string.quoted';
const COMMENT = 'comment.line';
const NUMBER = 'constant.numeric';
const CONTROL = 'keyword.control';
const CASES = [
  [1, 'はじめてのスクリプト', 0, COMMENT],
  [2, 'は', 0, PARTICLE],
  [2, '世界', 0, STRING],
  [3, 'こんにちは、', 0, STRING],            // particles inside 「」 stay string
  [3, 'こんにちは、', 0, '!' + PARTICLE],
  [3, '名前', 0, 'variable.other'],          // ［名前］ embeds a value
  [3, 'を', 0, PARTICLE],
  [4, 'に', 0, PARTICLE],
  [4, '１', 0, NUMBER],                      // full-width digits
  [4, 'から', 0, PARTICLE],
  [4, '１５', 0, NUMBER],
  [4, 'まで', 0, PARTICLE],
  [4, '繰り返す', 0, CONTROL],
  [5, 'もし', 0, CONTROL],
  [5, '％', 0, 'keyword.operator.arithmetic'],
  [5, 'なら', 0, CONTROL],
  [6, '他でもし', 0, CONTROL],
  [6, '他でもし', 0, '!' + PARTICLE],
  [7, 'もし終わり', 0, CONTROL],
  [8, '＆', 0, 'keyword.operator.concatenation'],
  [9, '繰り返し終わり', 0, CONTROL],
  [10, '結果', 0, '!' + PARTICLE],           // a particle after a variable
  [10, '結果', 0, '!' + CONTROL],
  [10, 'を', 0, PARTICLE],
  [11, '手順は', 0, 'storage.type.function'],
  [11, '並べる', 0, 'entity.name.function'],
  [11, 'グループ', 0, 'variable.parameter'],
  [11, 'で', 0, PARTICLE],
  [12, '1', 0, NUMBER],
  [12, 'から', 0, PARTICLE],
  [12, 'まで', 0, PARTICLE],
  [13, 'が', 0, PARTICLE],
  [13, 'すべて', 0, STRING],
  [13, 'または', 0, 'keyword.operator.comparison'],
  [14, 'として', 0, PARTICLE],               // after the kana ending of 見出し
  [14, '1', 0, '!' + NUMBER],                // the number of リストビュー1 is part of its name
  [14, 'に', 0, PARTICLE],
  [15, 'ツールバー1の1番目のボタンをクリック', 0, 'entity.name.function'],
  [15, 'を', 0, '!' + PARTICLE],
  [16, 'から', 0, PARTICLE],
  [16, '抜ける', 0, CONTROL],
  [17, 'グループ', 0, 'variable.other'],
  [17, '：', 0, STRING],
  [18, '’', 0, STRING],
  [18, '’', 0, '!' + COMMENT],
  [19, 'note', 0, COMMENT],
  [19, 'を', 0, PARTICLE],
  [20, '半角のコメント', 0, COMMENT],
  [21, 'りんご、', 0, STRING],               // a string continued by 、 at the line end
  [22, 'みかん、', 0, STRING],
  [23, 'ぶどう', 0, STRING],
  [24, '３', 0, NUMBER],
  [24, '回', 0, CONTROL],
  [25, '永遠', 0, CONTROL],
  [25, 'に', 0, PARTICLE],
  [26, 'ここだけの変数', 0, 'storage.modifier'],
  [26, 'ここだけの変数', 0, '!' + PARTICLE],
  [27, 'それ', 0, 'variable.language'],
  [27, 'を', 0, PARTICLE],
  [28, '3', 0, NUMBER],
  [28, 'が', 0, PARTICLE],
  [28, 'でないなら', 0, CONTROL],
  [28, 'はい', 0, STRING],
  [29, 'abc', 0, STRING],
  [29, '以上', 0, 'keyword.operator.comparison'],
  [30, '分岐', 0, CONTROL],
  [31, '2', 0, NUMBER],
  [31, 'の場合', 0, CONTROL],
  [32, '他の場合', 0, CONTROL],
  [33, '外', 0, 'entity.name.label'],
  [33, '飛べ', 0, CONTROL],
  [34, '中', 0, 'entity.name.label'],
  [35, '"数字"', 0, 'string.quoted.double'],
  [36, '１．３', 0, NUMBER],
  [36, '＞', 0, 'keyword.operator.comparison'],
  [37, '１０進数', 1, '!' + NUMBER],         // a function name that begins with digits
];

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
    const scope = negate ? expected.slice(1) : expected;
    const bad = [];
    for (let i = at; i < at + piece.length; i++) {
      const has = scopes[lineNo - 1][i].some((s) => s.startsWith(scope));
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
