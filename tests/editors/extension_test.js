#!/usr/bin/env node
// The extension's code under a stand-in for the editor's API: a debug session starts
// `vakusu --dap` (or the program the setting vakusu.path names), F5 without a launch
// configuration runs the open script, the launch attributes the adapter reads are
// declared with their types, and blocks fold and indent.
'use strict';
const assert = require('assert');
const Module = require('module');
const path = require('path');

const extensionDir = path.resolve(__dirname, '..', '..', 'editors', 'vscode');
const manifest = require(path.join(extensionDir, 'package.json'));

const settings = {};
let activeEditor;
const messages = [];
const registered = {};
class DebugAdapterExecutable {
  constructor(command, args, options) {
    Object.assign(this, { command, args, options });
  }
}
const fakeVscode = {
  DebugAdapterExecutable,
  workspace: { getConfiguration: (section) => ({ get: (key) => settings[`${section}.${key}`] }) },
  window: {
    get activeTextEditor() {
      return activeEditor;
    },
    showInformationMessage: (text) => {
      messages.push(text);
      return Promise.resolve(undefined);
    },
  },
  l10n: { t: (text) => text },
  debug: {
    registerDebugAdapterDescriptorFactory: (type, factory) => ((registered.factory = { type, factory }), { dispose() {} }),
    registerDebugConfigurationProvider: (type, provider) => ((registered.provider = { type, provider }), { dispose() {} }),
  },
};
const realLoad = Module._load;
Module._load = function (request, ...rest) {
  return request === 'vscode' ? fakeVscode : realLoad.call(this, request, ...rest);
};

const results = [];
function check(name, fn) {
  try {
    fn();
    results.push(true);
    console.log(`ok   ${name}`);
  } catch (e) {
    results.push(false);
    console.log(`FAIL ${name}\n     ${e.message}`);
  }
}

(async () => {
  const extension = require(path.join(extensionDir, manifest.main));
  const context = { subscriptions: [] };
  extension.activate(context);

  check('the adapter is vakusu --dap by default', () => {
    assert.strictEqual(registered.factory.type, 'vakusu');
    const exe = registered.factory.factory.createDebugAdapterDescriptor({});
    assert.ok(exe instanceof DebugAdapterExecutable);
    assert.strictEqual(exe.command, 'vakusu');
    assert.deepStrictEqual(exe.args, ['--dap']);
  });
  check('the setting vakusu.path names the program; a blank one falls back', () => {
    settings['vakusu.path'] = ' /opt/vakusu/bin/vakusu ';
    assert.strictEqual(registered.factory.factory.createDebugAdapterDescriptor({}).command, '/opt/vakusu/bin/vakusu');
    settings['vakusu.path'] = '  ';
    assert.strictEqual(registered.factory.factory.createDebugAdapterDescriptor({}).command, 'vakusu');
  });
  check('the setting cannot come from a workspace', () => {
    assert.strictEqual(manifest.contributes.configuration.properties['vakusu.path'].scope, 'machine');
  });

  const provider = registered.provider.provider;
  activeEditor = { document: { languageId: 'vakusu' } };
  const filled = await provider.resolveDebugConfiguration(undefined, {});
  check('F5 without launch.json runs the open script', () => {
    assert.strictEqual(filled.type, 'vakusu');
    assert.strictEqual(filled.request, 'launch');
    assert.strictEqual(filled.program, '${file}');
  });
  const given = { type: 'vakusu', request: 'launch', name: 'x', program: 'a.vks', stopOnEntry: true };
  const kept = await provider.resolveDebugConfiguration(undefined, { ...given });
  check('a launch configuration is kept as written', () => assert.deepStrictEqual(kept, given));
  activeEditor = { document: { languageId: 'plaintext' } };
  const none = await provider.resolveDebugConfiguration(undefined, {});
  check('without a script there is no session, and the user is told', () => {
    assert.strictEqual(none, undefined);
    assert.strictEqual(messages.length, 1);
  });

  check('the launch attributes the adapter reads, with their types', () => {
    const debuggerEntry = manifest.contributes.debuggers.find((d) => d.type === 'vakusu');
    const launch = debuggerEntry.configurationAttributes.launch;
    assert.deepStrictEqual(launch.required, ['program']);
    const types = Object.fromEntries(Object.entries(launch.properties).map(([k, v]) => [k, v.type]));
    assert.deepStrictEqual(types, { program: 'string', args: 'array', stopOnEntry: 'boolean', cwd: 'string', console: 'boolean' });
    assert.strictEqual(launch.properties.program.default, '${file}');
    assert.ok(manifest.contributes.breakpoints.some((b) => b.language === 'vakusu'));
  });

  // Blocks fold between their opening and closing lines, also when indented with
  // full-width spaces (which the editor's indentation folding does not see); an
  // opening line gets its body indented, a closing line goes back out.
  const languageConfiguration = require(path.join(extensionDir, manifest.contributes.languages[0].configuration));
  const folding = languageConfiguration.folding.markers;
  const indent = languageConfiguration.indentationRules;
  const opens = [new RegExp(folding.start), new RegExp(indent.increaseIndentPattern)];
  const closes = [new RegExp(folding.end), new RegExp(indent.decreaseIndentPattern)];
  const lines = require('fs').readFileSync(path.join(__dirname, 'samples.vks'), 'utf8').split('\n');
  for (const [lineNo, opening, closing] of [
    [4, true, false], // Ｉに１から１５まで繰り返す
    [5, true, false], // もし … なら
    [7, false, true], // もし終わり
    [9, false, true], // 繰り返し終わり
    [10, false, false], // 結果を表示
    [11, true, false], // 手順は　並べる（［グループ］で）
    [13, true, false], // もし … なら (after 「」 with a space)
    [16, false, false], // もし … なら　手順から抜ける: one line
    [28, false, false], // a one-line もし with でないなら
    [30, true, false], // Ｖに分岐
  ]) {
    check(`line ${lineNo} ${opening ? 'opens' : closing ? 'closes' : 'neither opens nor closes'} a block`, () => {
      for (const re of opens) assert.strictEqual(re.test(lines[lineNo - 1]), opening, `${re} on ${lines[lineNo - 1]}`);
      for (const re of closes) assert.strictEqual(re.test(lines[lineNo - 1]), closing, `${re} on ${lines[lineNo - 1]}`);
    });
  }

  const failed = results.filter((r) => !r).length;
  console.log(`${results.length - failed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
