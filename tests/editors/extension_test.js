#!/usr/bin/env node
// The extension's code under a stand-in for the editor's API: a debug session starts
// `vakusu --dap` (or the program the setting vakusu.path names), F5 without a launch
// configuration runs the open script, and the launch attributes the adapter reads are
// declared with their types.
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

  const failed = results.filter((r) => !r).length;
  console.log(`${results.length - failed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
